/*
 * Holds the data that passes between the client and the issuer's service: the OAuth token and
 * error forms, status and validation answers, and small request bodies. Each type derives from
 * TDadosJson instantiated with itself and declares a static Classe(), whose TClasseJson links its
 * members to their JSON keys. The accessors only move values in and out and check nothing. Nested
 * parts sit in unique_ptr members; the getters lend raw pointers that stay valid until the
 * matching setter replaces the part or the owner is destroyed.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "issuerapi/Json.Campos.h"
#include "foundation/Util.DateTime.h"

// Data classes exchanged with the issuer's API. Each registers its fields once (Classe()), in
// declaration order; the JSON key of a field is its name without the leading "F"/"f", first
// letter in lower case. A data object owns its children and array elements.

// The OAuth token kept by the client; DT_Consulta is the local time at which it was received.
class TToken : public TDadosJson<TToken> {
 public:
  // Returns a reference, so the description has to outlive the call. A member added below is not
  // carried in the JSON until it is registered in the definition of this method too.
  static const TClasseJson& Classe();

  const std::string& access_token() const { return FAccess_token; }
  // Takes the text by value and moves it into the field: a caller that passes std::move(text) pays
  // for no copy, and one that passes a named string keeps its own.
  void Setaccess_token(std::string value) { FAccess_token = std::move(value); }
  std::int32_t expires_in() const { return FExpires_in; }
  void Setexpires_in(std::int32_t value) { FExpires_in = value; }
  const std::string& jti() const { return Fjti; }
  void Setjti(std::string value) { Fjti = std::move(value); }
  TDateTime DT_Consulta() const { return FDT_Consulta; }
  // Belongs with expires_in: OAuth 2 gives the lifetime in seconds from the answer, so both must
  // be set together when a token is replaced. With 3600 received at 10:00:00, the token ends at
  // 11:00:00.
  void SetDT_Consulta(TDateTime value) { FDT_Consulta = value; }

 private:
  std::string FAccess_token;
  std::int32_t FExpires_in = 0;
  std::string Fjti;
  // Only the first letter after the F is lowered, so the key rule gives dT_Consulta here. The
  // value stays 0 until a time is set.
  TDateTime FDT_Consulta = 0;
};

// The API's error answer, in the OAuth 2 error form.
class TErrorResponse : public TDadosJson<TErrorResponse> {
 public:
  static const TClasseJson& Classe();

  const std::string& error() const { return FError; }
  void Seterror(std::string value) { FError = std::move(value); }
  // OAuth 2 makes the description optional, so it may be empty while error is filled; decide on
  // error, not on this text.
  const std::string& error_description() const { return FError_description; }
  void Seterror_description(std::string value) { FError_description = std::move(value); }

 private:
  std::string FError;
  std::string FError_description;
};

// Outcome of a check. The two flags and the messages are stored separately, and none is derived
// from the others. Both flags start false, so an unfilled object reads as neither valid nor
// successful.
class TValidacaoResponse : public TDadosJson<TValidacaoResponse> {
 public:
  static const TClasseJson& Classe();

  bool dadosValidos() const { return FDadosValidos; }
  void SetdadosValidos(bool value) { FDadosValidos = value; }
  const std::vector<std::string>& mensagens() const { return FMensagens; }
  // Replaces the whole list; nothing is appended to the earlier messages.
  void Setmensagens(std::vector<std::string> value) { FMensagens = std::move(value); }
  bool sucesso() const { return FSucesso; }
  void Setsucesso(bool value) { FSucesso = value; }

 private:
  bool FDadosValidos = false;
  std::vector<std::string> FMensagens;
  bool FSucesso = false;
};

// Status figures as plain integers, used as the status part of TBaseResponse. They start at 0, so
// a 0 read here does not tell a received zero from a field left unfilled.
class TStatusResponse : public TDadosJson<TStatusResponse> {
 public:
  static const TClasseJson& Classe();

  std::int32_t diasVencimentoCertificado() const { return FDiasVencimentoCertificado; }
  void SetdiasVencimentoCertificado(std::int32_t value) { FDiasVencimentoCertificado = value; }
  std::int32_t statusEmissao() const { return FStatusEmissao; }
  void SetstatusEmissao(std::int32_t value) { FStatusEmissao = value; }
  std::int32_t statusNotasContingencia() const { return FStatusNotasContingencia; }
  void SetstatusNotasContingencia(std::int32_t value) { FStatusNotasContingencia = value; }
  std::int32_t quantidadeNotasContingencia() const { return FQuantidadeNotasContingencia; }
  void SetquantidadeNotasContingencia(std::int32_t value) { FQuantidadeNotasContingencia = value; }
  std::int32_t statusSefaz() const { return FStatusSefaz; }
  void SetstatusSefaz(std::int32_t value) { FStatusSefaz = value; }
  std::int32_t tipoAmbiente() const { return FTipoAmbiente; }
  void SettipoAmbiente(std::int32_t value) { FTipoAmbiente = value; }

 private:
  std::int32_t FDiasVencimentoCertificado = 0;
  std::int32_t FStatusEmissao = 0;
  std::int32_t FStatusNotasContingencia = 0;
  std::int32_t FQuantidadeNotasContingencia = 0;
  std::int32_t FStatusSefaz = 0;
  std::int32_t FTipoAmbiente = 0;
};

// The common envelope of several answers; it starts with an empty status and validation part.
class TBaseResponse : public TDadosJson<TBaseResponse> {
 public:
  // The parts made here let a caller use retornoStatus() and retornoValidacao() on a new object
  // without a null test; passing null to either setter ends that.
  TBaseResponse();
  static const TClasseJson& Classe();

  // The method is const but the pointer is not, so the part can be changed even through a const
  // TBaseResponse. The caller must not delete it.
  TStatusResponse* retornoStatus() const { return FRetornoStatus.get(); }
  void SetretornoStatus(std::unique_ptr<TStatusResponse> value) { FRetornoStatus = std::move(value); }
  TValidacaoResponse* retornoValidacao() const { return FRetornoValidacao.get(); }
  void SetretornoValidacao(std::unique_ptr<TValidacaoResponse> value) { FRetornoValidacao = std::move(value); }
  const std::string& versaoAPI() const { return FVersaoAPI; }
  void SetversaoAPI(std::string value) { FVersaoAPI = std::move(value); }

 private:
  std::unique_ptr<TStatusResponse> FRetornoStatus;
  std::unique_ptr<TValidacaoResponse> FRetornoValidacao;
  std::string FVersaoAPI;
};

// Request body with one text field; as text, a CNPJ keeps its leading zeros. The lower-case prefix
// is dropped like the upper-case one, so fCnpj travels as cnpj.
class TConsultaStatusRequest : public TDadosJson<TConsultaStatusRequest> {
 public:
  static const TClasseJson& Classe();

  const std::string& cnpj() const { return fCnpj; }
  void Setcnpj(std::string value) { fCnpj = std::move(value); }

 private:
  std::string fCnpj;
};

// The emission status of one branch.
class TRetornoStatusEmissao : public TDadosJson<TRetornoStatusEmissao> {
 public:
  static const TClasseJson& Classe();

  const std::string& cnpj() const { return FCnpj; }
  void Setcnpj(std::string value) { FCnpj = std::move(value); }
  const std::string& empresa() const { return FEmpresa; }
  void Setempresa(std::string value) { FEmpresa = std::move(value); }
  // 1 normal emission, 2 offline contingency.
  std::int32_t statusEmissao() const { return FStatusEmissao; }
  void SetstatusEmissao(std::int32_t value) { FStatusEmissao = value; }
  // 1 production, 2 homologation.
  std::int32_t tipoAmbiente() const { return FTipoAmbiente; }
  void SettipoAmbiente(std::int32_t value) { FTipoAmbiente = value; }
  // Carried as text with no date conversion, whereas TStatusResponse holds a number of days for
  // the certificate.
  const std::string& vencimentoCertificado() const { return FVencimentoCertificado; }
  void SetvencimentoCertificado(std::string value) { FVencimentoCertificado = std::move(value); }
  std::int32_t quantidadeNotasContingencia() const { return FQuantidadeNotasContingencia; }
  void SetquantidadeNotasContingencia(std::int32_t value) { FQuantidadeNotasContingencia = value; }

 private:
  std::string FCnpj;
  std::string FEmpresa;
  // 0 is neither of the codes given at the accessor, so it shows a status not yet filled in; the
  // same holds for FTipoAmbiente.
  std::int32_t FStatusEmissao = 0;
  std::int32_t FTipoAmbiente = 0;
  std::string FVencimentoCertificado;
  std::int32_t FQuantidadeNotasContingencia = 0;
};

// The branches' emission status; it starts with an empty validation part.
class TStatusEmissaoEmpresasResponse : public TDadosJson<TStatusEmissaoEmpresasResponse> {
 public:
  TStatusEmissaoEmpresasResponse();
  static const TClasseJson& Classe();

  TValidacaoResponse* retornoValidacao() const { return FRetornoValidacao.get(); }
  void SetretornoValidacao(std::unique_ptr<TValidacaoResponse> value) { FRetornoValidacao = std::move(value); }
  const std::vector<std::unique_ptr<TRetornoStatusEmissao>>& retornoStatusEmissao() const {
    return FRetornoStatusEmissao;
  }
  // unique_ptr elements cannot be copied, so the caller must hand over its list with std::move.
  // The elements held before are freed, and pointers to them dangle.
  void SetretornoStatusEmissao(std::vector<std::unique_ptr<TRetornoStatusEmissao>> value) {
    FRetornoStatusEmissao = std::move(value);
  }

 private:
  std::unique_ptr<TValidacaoResponse> FRetornoValidacao;
  std::vector<std::unique_ptr<TRetornoStatusEmissao>> FRetornoStatusEmissao;
};

// The flag and the text are independent: setting processos does not turn processosEmExecucao on.
class TProcessosEmExecucaoResponse : public TDadosJson<TProcessosEmExecucaoResponse> {
 public:
  static const TClasseJson& Classe();

  bool processosEmExecucao() const { return FProcessosEmExecucao; }
  void SetprocessosEmExecucao(bool value) { FProcessosEmExecucao = value; }
  const std::string& processos() const { return FProcessos; }
  void Setprocessos(std::string value) { FProcessos = std::move(value); }

 private:
  bool FProcessosEmExecucao = false;
  std::string FProcessos;
};

// No validation part unless the answer carries one.
class TInformacoesSistemaResponse : public TDadosJson<TInformacoesSistemaResponse> {
 public:
  static const TClasseJson& Classe();

  // Null on a new object, unlike the same getter in TBaseResponse, so test it before use.
  TValidacaoResponse* retornoValidacao() const { return FRetornoValidacao.get(); }
  void SetretornoValidacao(std::unique_ptr<TValidacaoResponse> value) { FRetornoValidacao = std::move(value); }
  const std::string& versao() const { return FVersao; }
  void Setversao(std::string value) { FVersao = std::move(value); }
  const std::string& melhorHorarioAtualizacaoSistema() const { return FMelhorHorarioAtualizacaoSistema; }
  void SetmelhorHorarioAtualizacaoSistema(std::string value) { FMelhorHorarioAtualizacaoSistema = std::move(value); }

 private:
  std::unique_ptr<TValidacaoResponse> FRetornoValidacao;
  std::string FVersao;
  std::string FMelhorHorarioAtualizacaoSistema;
};

// Request body and answer of the storage query; the machine name's property is named
// differently from its field, and the key follows the field.
class TConsultarArmazenamentoDisco : public TDadosJson<TConsultarArmazenamentoDisco> {
 public:
  static const TClasseJson& Classe();

  const std::string& ArmazenamentoLocal() const { return FArmazenamentoLocal; }
  void SetArmazenamentoLocal(std::string value) { FArmazenamentoLocal = std::move(value); }
  const std::string& NomeArmazenamentoAPI() const { return FNomeMaquinaAPI; }
  // Writes FNomeMaquinaAPI, so the value travels under nomeMaquinaAPI; renaming the field would
  // change the key, renaming this accessor would not.
  void SetNomeArmazenamentoAPI(std::string value) { FNomeMaquinaAPI = std::move(value); }
  double QuantidadeArmazenamento() const { return FQuantidadeArmazenamento; }
  void SetQuantidadeArmazenamento(double value) { FQuantidadeArmazenamento = value; }

 private:
  std::string FArmazenamentoLocal;
  std::string FNomeMaquinaAPI;
  double FQuantidadeArmazenamento = 0;
};
