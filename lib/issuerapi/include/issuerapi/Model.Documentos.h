/*
 * Carries the requests and answers of the document operations as objects that convert to and from
 * JSON. A caller fills a request through its setters and writes it with ToJsonString; an answer is
 * rebuilt by FromJsonString, which uses the class's Classe() description. Most dates are stored as
 * text and converted in the accessors. Nested outcomes and lists belong to the answer that holds
 * them. Some answers start with empty parts and others with null ones, so callers need to know
 * which kind they hold before following a pointer.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "issuerapi/Model.NFCEApi.h"
#include "foundation/Util.DataTexto.h"

// Requests and answers of the document operations: send, cancel, look up, contingency list,
// key replacement, deletion and resend by e-mail or SMS.

// Outcome of a send.
class TRetornoEnvioNfce : public TDadosJson<TRetornoEnvioNfce> {
 public:
  // The description ties the JSON text to the members for writing as well as reading. It has to
  // create a TRetornoEnvioNfce, because FromJsonString casts the new object to this class without
  // a check.
  static const TClasseJson& Classe();

  const std::string& chaveAcesso() const { return FChaveAcesso; }
  void SetchaveAcesso(std::string value) { FChaveAcesso = std::move(value); }
  // The code is a double here, but an int32 in TRetornoConsulta and TRetornoStatusNota. A whole
  // value such as 100 is exact in both types, yet moving it from here to there narrows the type
  // and needs an explicit cast.
  double codigoStatusSefaz() const { return FCodigoStatusSefaz; }
  void SetcodigoStatusSefaz(double value) { FCodigoStatusSefaz = value; }
  // Converts the stored text again at each call. On a new object that text is empty, so the result
  // then depends on how LeDataTexto handles an empty text. Keep the value in a local variable when
  // it is needed repeatedly.
  TDateTime dataHoraProtocolo() const { return LeDataTexto(FDataHoraProtocolo); }
  // Only the formatted text is kept, so any part of the moment that FormataDataTexto does not
  // write is gone, and dataHoraProtocolo() may return a slightly different value from the one set.
  void SetdataHoraProtocolo(TDateTime value) { FDataHoraProtocolo = FormataDataTexto(value); }
  const std::string& descricaoStatusSefaz() const { return FDescricaoStatusSefaz; }
  void SetdescricaoStatusSefaz(std::string value) { FDescricaoStatusSefaz = std::move(value); }
  const std::string& protocolo() const { return FProtocolo; }
  void Setprotocolo(std::string value) { FProtocolo = std::move(value); }
  double statusNota() const { return FStatusNota; }
  void SetstatusNota(double value) { FStatusNota = value; }
  const std::string& xmlNota() const { return FXmlNota; }
  void SetxmlNota(std::string value) { FXmlNota = std::move(value); }

 private:
  std::string FChaveAcesso;
  double FCodigoStatusSefaz = 0;
  // Kept as text, so it starts empty and not as a zero date. Changing the type means changing both
  // accessors, and the form of the date in JSON may change with it.
  std::string FDataHoraProtocolo;
  std::string FDescricaoStatusSefaz;
  std::string FProtocolo;
  double FStatusNota = 0;
  std::string FXmlNota;
};

// Answer of a send; it starts with an empty outcome and an empty validation part.
class TNFCEResponse : public TDadosJson<TNFCEResponse> {
 public:
  // Both parts exist from construction, so code can fill or read them without creating them first.
  TNFCEResponse();
  static const TClasseJson& Classe();

  // A non-null pointer does not show that a send took place, since the part is there from the
  // start; look at its contents, such as an empty chaveAcesso. The response keeps ownership, so
  // the pointer must not be deleted.
  TRetornoEnvioNfce* retornoEnvioNfce() const { return FRetornoEnvioNfce.get(); }
  // Takes over the new outcome and destroys the previous one, so pointers from retornoEnvioNfce()
  // must be fetched again. An empty value makes the getter return null, which undoes what the
  // constructor guarantees.
  void SetretornoEnvioNfce(std::unique_ptr<TRetornoEnvioNfce> value) { FRetornoEnvioNfce = std::move(value); }
  TValidacaoResponse* retornoValidacao() const { return FRetornoValidacao.get(); }
  void SetretornoValidacao(std::unique_ptr<TValidacaoResponse> value) { FRetornoValidacao = std::move(value); }

 private:
  // Sole ownership of the two parts also means that the response cannot be copied; pass it by
  // reference or hand over its unique_ptr.
  std::unique_ptr<TRetornoEnvioNfce> FRetornoEnvioNfce;
  std::unique_ptr<TValidacaoResponse> FRetornoValidacao;
};

// Request of a cancellation, filled by the caller.
class TCancelamentoNFCE : public TDadosJson<TCancelamentoNFCE> {
 public:
  static const TClasseJson& Classe();

  const std::string& chaveAcesso() const { return FChaveAcesso; }
  void SetchaveAcesso(std::string value) { FChaveAcesso = std::move(value); }
  const std::string& cnpj() const { return FCnpj; }
  void Setcnpj(std::string value) { FCnpj = std::move(value); }
  // Stored exactly as given, including an empty text. A length or content rule for the reason has
  // to be applied before the request is written.
  const std::string& Justificativa() const { return FJustificativa; }
  void SetJustificativa(std::string value) { FJustificativa = std::move(value); }
  // Starts as false, and false is written to the JSON like any other value, so a caller who never
  // touches this flag still sends an explicit choice.
  bool naoRetornaStatusSefaz() const { return FNaoRetornaStatusSefaz; }
  void SetnaoRetornaStatusSefaz(bool value) { FNaoRetornaStatusSefaz = value; }
  const std::string& protocolo() const { return FProtocolo; }
  void Setprotocolo(std::string value) { FProtocolo = std::move(value); }

 private:
  std::string FChaveAcesso;
  std::string FCnpj;
  std::string FJustificativa;
  bool FNaoRetornaStatusSefaz = false;
  std::string FProtocolo;
};

// Outcome of a cancellation; its protocol date is a true date-time (ISO 8601 in JSON).
class TRetornoCancelamentoNfce : public TDadosJson<TRetornoCancelamentoNfce> {
 public:
  static const TClasseJson& Classe();

  double codigoStatusSefaz() const { return FCodigoStatusSefaz; }
  void SetcodigoStatusSefaz(double value) { FCodigoStatusSefaz = value; }
  // Returns the stored value with no text conversion, unlike the method of the same name in
  // TRetornoEnvioNfce. What was set comes back unchanged, and a call costs nothing.
  TDateTime dataHoraProtocolo() const { return FDataHoraProtocolo; }
  void SetdataHoraProtocolo(TDateTime value) { FDataHoraProtocolo = value; }
  const std::string& descricaoStatusSefaz() const { return FDescricaoStatusSefaz; }
  void SetdescricaoStatusSefaz(std::string value) { FDescricaoStatusSefaz = std::move(value); }
  const std::string& protocolo() const { return FProtocolo; }
  void Setprotocolo(std::string value) { FProtocolo = std::move(value); }
  double statusNota() const { return FStatusNota; }
  void SetstatusNota(double value) { FStatusNota = value; }
  const std::string& xmlCancelamento() const { return FXmlCancelamento; }
  void SetxmlCancelamento(std::string value) { FXmlCancelamento = std::move(value); }

 private:
  double FCodigoStatusSefaz = 0;
  // Being a TDateTime and not a text, it starts at 0. An unset date is therefore 0 here, while in
  // the send outcome it is an empty text; a shared "has a protocol date" test cannot treat the two
  // alike.
  TDateTime FDataHoraProtocolo = 0;
  std::string FDescricaoStatusSefaz;
  std::string FProtocolo;
  double FStatusNota = 0;
  std::string FXmlCancelamento;
};

// Answer of a cancellation; it starts with an empty outcome, status and validation part.
class TCancelamentoNFCeResponse : public TDadosJson<TCancelamentoNFCeResponse> {
 public:
  // Creates the three parts up front, so an answer that was never filled still has non-null
  // pointers with default contents behind them.
  TCancelamentoNFCeResponse();
  static const TClasseJson& Classe();

  TRetornoCancelamentoNfce* retornoCancelamentoNfce() const { return FRetornoCancelamentoNfce.get(); }
  // The old outcome is destroyed on assignment, and the caller's unique_ptr is empty afterwards.
  // Read later values through retornoCancelamentoNfce() and not through the variable that was
  // moved from.
  void SetretornoCancelamentoNfce(std::unique_ptr<TRetornoCancelamentoNfce> value) {
    FRetornoCancelamentoNfce = std::move(value);
  }
  // Lent from the response and valid until SetretornoStatus is called or the response is
  // destroyed. As the pointer is not const, changes made through it alter the response itself.
  TStatusResponse* retornoStatus() const { return FRetornoStatus.get(); }
  void SetretornoStatus(std::unique_ptr<TStatusResponse> value) { FRetornoStatus = std::move(value); }
  TValidacaoResponse* retornoValidacao() const { return FRetornoValidacao.get(); }
  void SetretornoValidacao(std::unique_ptr<TValidacaoResponse> value) { FRetornoValidacao = std::move(value); }

 private:
  std::unique_ptr<TRetornoCancelamentoNfce> FRetornoCancelamentoNfce;
  std::unique_ptr<TStatusResponse> FRetornoStatus;
  std::unique_ptr<TValidacaoResponse> FRetornoValidacao;
};

// Look-up of a document by access key.
class TConsultaNotasRequest : public TDadosJson<TConsultaNotasRequest> {
 public:
  static const TClasseJson& Classe();

  const std::string& cnpj() const { return FCnpj; }
  void Setcnpj(std::string value) { FCnpj = std::move(value); }
  // The key is the only thing here that identifies the document, besides the cnpj. It is kept as
  // text because a 44-digit key fits no built-in integer and a double would round it.
  const std::string& chaveAcesso() const { return FChaveAcesso; }
  void SetchaveAcesso(std::string value) { FChaveAcesso = std::move(value); }
  bool naoRetornaStatusSefaz() const { return FNaoRetornaStatusSefaz; }
  void SetnaoRetornaStatusSefaz(bool value) { FNaoRetornaStatusSefaz = value; }
  // Independent of naoRetornaStatusSefaz: either, both or neither can be set. Both start as false,
  // so leaving something out of the answer has to be asked for explicitly.
  bool naoRetornaXml() const { return FNaoRetornaXml; }
  void SetnaoRetornaXml(bool value) { FNaoRetornaXml = value; }

 private:
  std::string FCnpj;
  std::string FChaveAcesso;
  bool FNaoRetornaStatusSefaz = false;
  bool FNaoRetornaXml = false;
};

// Look-up of a document by number and series.
class TConsultaNotaPeloNumeroRequest : public TDadosJson<TConsultaNotaPeloNumeroRequest> {
 public:
  static const TClasseJson& Classe();

  const std::string& cnpj() const { return FCnpj; }
  void Setcnpj(std::string value) { FCnpj = std::move(value); }
  // Number and series are int32 here, but text in TAlteracaoNotasRequest. Values passed between
  // the two requests need a conversion, and a text such as "0012" becomes 12 on the way.
  std::int32_t numeroNfce() const { return FNumeroNfce; }
  void SetnumeroNfce(std::int32_t value) { FNumeroNfce = value; }
  std::int32_t serie() const { return FSerie; }
  void Setserie(std::int32_t value) { FSerie = value; }
  bool naoRetornaStatusSefaz() const { return FNaoRetornaStatusSefaz; }
  void SetnaoRetornaStatusSefaz(bool value) { FNaoRetornaStatusSefaz = value; }
  bool naoRetornaXml() const { return FNaoRetornaXml; }
  void SetnaoRetornaXml(bool value) { FNaoRetornaXml = value; }

 private:
  std::string FCnpj;
  // Both numbers start at 0 and a zero is still written to the JSON, so a forgotten setter sends 0
  // and does not leave the key out.
  std::int32_t FNumeroNfce = 0;
  std::int32_t FSerie = 0;
  bool FNaoRetornaStatusSefaz = false;
  bool FNaoRetornaXml = false;
};

// One document as found.
class TRetornoConsulta : public TDadosJson<TRetornoConsulta> {
 public:
  static const TClasseJson& Classe();

  std::int32_t statusNota() const { return FStatusNota; }
  void SetstatusNota(std::int32_t value) { FStatusNota = value; }
  const std::string& chaveAcesso() const { return FChaveAcesso; }
  void SetchaveAcesso(std::string value) { FChaveAcesso = std::move(value); }
  // An int32, so a comparison such as codigoStatusSefaz() == 100 is an integer comparison; in the
  // send outcome the value of the same name is a double.
  std::int32_t codigoStatusSefaz() const { return FCodigoStatusSefaz; }
  void SetcodigoStatusSefaz(std::int32_t value) { FCodigoStatusSefaz = value; }
  const std::string& descricaoStatusSefaz() const { return FDescricaoStatusSefaz; }
  void SetdescricaoStatusSefaz(std::string value) { FDescricaoStatusSefaz = std::move(value); }
  const std::string& protocolo() const { return FProtocolo; }
  void Setprotocolo(std::string value) { FProtocolo = std::move(value); }
  // Computed from FDataProtocolo at each call, so an unusable text read from an answer shows up
  // here, when the date is asked for, and not necessarily while the JSON is read.
  TDateTime dataProtocolo() const { return LeDataTexto(FDataProtocolo); }
  void SetdataProtocolo(TDateTime value) { FDataProtocolo = FormataDataTexto(value); }
  // The capital R matters: TRetornoStatusNota spells the same accessor retornoSefaz, so generic
  // code cannot call both classes by one name.
  bool RetornoSefaz() const { return FRetornoSefaz; }
  void SetRetornoSefaz(bool value) { FRetornoSefaz = value; }
  const std::string& xmlNota() const { return FXmlNota; }
  void SetxmlNota(std::string value) { FXmlNota = std::move(value); }
  const std::string& linkQrCode() const { return FLinkQrCode; }
  void SetlinkQrCode(std::string value) { FLinkQrCode = std::move(value); }
  // The key, number and series of the substitute start as an empty text, 0 and 0. They are set
  // separately, so a key may be present while the other two are still 0; test the one that is
  // about to be used.
  const std::string& ChaveAcessoNotaSubstituta() const { return FChaveAcessoNotaSubstituta; }
  void SetChaveAcessoNotaSubstituta(std::string value) { FChaveAcessoNotaSubstituta = std::move(value); }
  std::int32_t NumeroNotaSubstituta() const { return FNumeroNotaSubstituta; }
  void SetNumeroNotaSubstituta(std::int32_t value) { FNumeroNotaSubstituta = value; }
  std::int32_t SerieNotaSubstituta() const { return FSerieNotaSubstituta; }
  void SetSerieNotaSubstituta(std::int32_t value) { FSerieNotaSubstituta = value; }

 private:
  std::int32_t FStatusNota = 0;
  std::string FChaveAcesso;
  std::int32_t FCodigoStatusSefaz = 0;
  std::string FDescricaoStatusSefaz;
  std::string FProtocolo;
  std::string FDataProtocolo;
  bool FRetornoSefaz = false;
  std::string FXmlNota;
  std::string FLinkQrCode;
  std::string FChaveAcessoNotaSubstituta;
  std::int32_t FNumeroNotaSubstituta = 0;
  std::int32_t FSerieNotaSubstituta = 0;
};

// Answer of both look-ups; the document is absent unless the answer carries it.
class TConsultaNotasResponse : public TDadosJson<TConsultaNotasResponse, TBaseResponse> {
 public:
  // TBaseResponse sits between this class and TObjetoJson, so the fields common to such answers
  // come by inheritance and the same object can be handled as a TBaseResponse.
  static const TClasseJson& Classe();

  // Null on a new answer, because no constructor creates the document. Check it before use, unlike
  // the parts of TNFCEResponse, which exist from the start.
  TRetornoConsulta* retornoConsulta() const { return FRetornoConsulta.get(); }
  // Takes ownership of the document; passing an empty pointer brings back the "no document" state.
  void SetretornoConsulta(std::unique_ptr<TRetornoConsulta> value) { FRetornoConsulta = std::move(value); }

 private:
  std::unique_ptr<TRetornoConsulta> FRetornoConsulta;
};

// List of the documents issued in contingency since a moment.
class TConsultaContingenciaRequest : public TDadosJson<TConsultaContingenciaRequest> {
 public:
  static const TClasseJson& Classe();

  const std::string& cnpj() const { return fCnpj; }
  void Setcnpj(std::string value) { fCnpj = std::move(value); }
  std::int32_t serie() const { return fSerie; }
  void Setserie(std::int32_t value) { fSerie = value; }
  // A date-time in spite of the name: it is the moment from which documents are wanted. The
  // accessors use the same pair of conversions as version() in the answer.
  TDateTime version() const { return LeDataTexto(fVersion); }
  void Setversion(TDateTime value) { fVersion = FormataDataTexto(value); }

 private:
  std::string fCnpj;
  std::int32_t fSerie = 0;
  // Empty until Setversion is called, so a request written without it does not carry a formatted
  // date for the starting moment.
  std::string fVersion;
};

// One document issued in contingency.
class TRetornoStatusNota : public TDadosJson<TRetornoStatusNota> {
 public:
  static const TClasseJson& Classe();

  std::int32_t statusNota() const { return FStatusNota; }
  void SetstatusNota(std::int32_t value) { FStatusNota = value; }
  const std::string& chaveAcesso() const { return FChaveAcesso; }
  void SetchaveAcesso(std::string value) { FChaveAcesso = std::move(value); }
  std::int32_t codigoStatusSefaz() const { return FCodigoStatusSefaz; }
  void SetcodigoStatusSefaz(std::int32_t value) { FCodigoStatusSefaz = value; }
  const std::string& descricaoStatusSefaz() const { return FDescricaoStatusSefaz; }
  void SetdescricaoStatusSefaz(std::string value) { FDescricaoStatusSefaz = std::move(value); }
  const std::string& protocolo() const { return FProtocolo; }
  void Setprotocolo(std::string value) { FProtocolo = std::move(value); }
  const std::string& protocoloCanc() const { return FProtocoloCanc; }
  void SetprotocoloCanc(std::string value) { FProtocoloCanc = std::move(value); }
  // This date and dataProtocoloCanc each have their own text, as the two protocol numbers do.
  // Setting one leaves the other alone, and the second one stays empty on a document for which it
  // was never filled.
  TDateTime dataProtocolo() const { return LeDataTexto(FDataProtocolo); }
  void SetdataProtocolo(TDateTime value) { FDataProtocolo = FormataDataTexto(value); }
  TDateTime dataProtocoloCanc() const { return LeDataTexto(FDataProtocoloCanc); }
  void SetdataProtocoloCanc(TDateTime value) { FDataProtocoloCanc = FormataDataTexto(value); }
  bool retornoSefaz() const { return FRetornoSefaz; }
  void SetretornoSefaz(bool value) { FRetornoSefaz = value; }
  const std::string& xmlNota() const { return FXmlNota; }
  void SetxmlNota(std::string value) { FXmlNota = std::move(value); }
  const std::string& linkQrCode() const { return FLinkQrCode; }
  void SetlinkQrCode(std::string value) { FLinkQrCode = std::move(value); }
  // Only the key of the substitute is held here. Code that also needs its number and series finds
  // those fields in TRetornoConsulta.
  const std::string& chaveAcessoNotaSubstituta() const { return FChaveAcessoNotaSubstituta; }
  void SetchaveAcessoNotaSubstituta(std::string value) { FChaveAcessoNotaSubstituta = std::move(value); }

 private:
  std::int32_t FStatusNota = 0;
  std::string FChaveAcesso;
  std::int32_t FCodigoStatusSefaz = 0;
  std::string FDescricaoStatusSefaz;
  std::string FProtocolo;
  std::string FProtocoloCanc;
  std::string FDataProtocolo;
  std::string FDataProtocoloCanc;
  bool FRetornoSefaz = false;
  std::string FXmlNota;
  std::string FLinkQrCode;
  std::string FChaveAcessoNotaSubstituta;
};

// One voided numbering range.
class TRetornoInutilizacoes : public TDadosJson<TRetornoInutilizacoes> {
 public:
  static const TClasseJson& Classe();

  std::int32_t statusNota() const { return FStatusNota; }
  void SetstatusNota(std::int32_t value) { FStatusNota = value; }
  std::int32_t codigoStatusSefaz() const { return FCodigoStatusSefaz; }
  void SetcodigoStatusSefaz(std::int32_t value) { FCodigoStatusSefaz = value; }
  // The two ends of the range are stored independently, without checking their order: 10 and 5 are
  // kept just as given. Code that loops from the first to the last number must allow for that, and
  // for the 0 and 0 of an unfilled range.
  std::int32_t numeroInicial() const { return FNumeroInicial; }
  void SetnumeroInicial(std::int32_t value) { FNumeroInicial = value; }
  std::int32_t numeroFinal() const { return FNumeroFinal; }
  void SetnumeroFinal(std::int32_t value) { FNumeroFinal = value; }
  std::int32_t serie() const { return FSerie; }
  void Setserie(std::int32_t value) { FSerie = value; }
  const std::string& protocolo() const { return FProtocolo; }
  void Setprotocolo(std::string value) { FProtocolo = std::move(value); }
  // Uses the text conversion as in the send outcome, so an empty FDataHoraProtocolo reaches
  // LeDataTexto when no date was set.
  TDateTime dataHoraProtocolo() const { return LeDataTexto(FDataHoraProtocolo); }
  void SetdataHoraProtocolo(TDateTime value) { FDataHoraProtocolo = FormataDataTexto(value); }
  const std::string& xmlInutilizacao() const { return FXmlInutilizacao; }
  void SetxmlInutilizacao(std::string value) { FXmlInutilizacao = std::move(value); }
  const std::string& xmlRetornoInutilizacao() const { return FXmlRetornoInutilizacao; }
  void SetxmlRetornoInutilizacao(std::string value) { FXmlRetornoInutilizacao = std::move(value); }

 private:
  std::int32_t FStatusNota = 0;
  std::int32_t FCodigoStatusSefaz = 0;
  std::int32_t FNumeroInicial = 0;
  std::int32_t FNumeroFinal = 0;
  std::int32_t FSerie = 0;
  std::string FProtocolo;
  std::string FDataHoraProtocolo;
  std::string FXmlInutilizacao;
  std::string FXmlRetornoInutilizacao;
};

// The documents in contingency and the voided ranges.
class TConsultaContingenciaResponse : public TDadosJson<TConsultaContingenciaResponse, TBaseResponse> {
 public:
  static const TClasseJson& Classe();

  // The list cannot grow or shrink through this overload, but its documents can still be modified,
  // since a const unique_ptr gives access to a non-const object.
  const std::vector<std::unique_ptr<TRetornoStatusNota>>& retornoStatusNota() const { return FRetornoStatusNota; }
  // Gives the live list, which is filled in place as there is no setter. The documents are
  // destroyed with their entries, so move a unique_ptr out of the list to keep a document beyond
  // the answer; the entry it leaves behind is null.
  std::vector<std::unique_ptr<TRetornoStatusNota>>& retornoStatusNota() { return FRetornoStatusNota; }
  const std::vector<std::unique_ptr<TRetornoInutilizacoes>>& retornoInutilizacoes() const {
    return FRetornoInutilizacoes;
  }
  // Separate from the documents list: either may be empty while the other has entries, so each
  // needs its own loop, and an empty documents list does not mean an empty answer.
  std::vector<std::unique_ptr<TRetornoInutilizacoes>>& retornoInutilizacoes() { return FRetornoInutilizacoes; }
  // Belongs to the answer as a whole and not to a single document; it is kept as text and
  // converted at each call.
  TDateTime version() const { return LeDataTexto(FVersion); }
  void Setversion(TDateTime value) { FVersion = FormataDataTexto(value); }

 private:
  std::vector<std::unique_ptr<TRetornoStatusNota>> FRetornoStatusNota;
  std::vector<std::unique_ptr<TRetornoInutilizacoes>> FRetornoInutilizacoes;
  std::string FVersion;
};

// Replacement of the access key of a rejected document.
class TAlteracaoNotasRequest : public TDadosJson<TAlteracaoNotasRequest> {
 public:
  static const TClasseJson& Classe();

  const std::string& cnpj() const { return FCnpj; }
  void Setcnpj(std::string value) { FCnpj = std::move(value); }
  // The old and the new key are two plain texts of the same type, so the compiler cannot notice a
  // swap. Setting both to the same value is not refused either.
  const std::string& chaveAcessoOld() const { return FChaveAcessoOld; }
  void SetchaveAcessoOld(std::string value) { FChaveAcessoOld = std::move(value); }
  const std::string& chaveAcessoNew() const { return FChaveAcessoNew; }
  void SetchaveAcessoNew(std::string value) { FChaveAcessoNew = std::move(value); }
  // Text, so leading zeros and blanks survive: "0012" and "12" are different values here, although
  // both stand for the number 12 in TConsultaNotaPeloNumeroRequest.
  const std::string& numeroNFCe() const { return FNumeroNFCe; }
  void SetnumeroNFCe(std::string value) { FNumeroNFCe = std::move(value); }
  const std::string& serie() const { return FSerie; }
  void Setserie(std::string value) { FSerie = std::move(value); }

 private:
  std::string FCnpj;
  std::string FChaveAcessoOld;
  std::string FChaveAcessoNew;
  std::string FNumeroNFCe;
  std::string FSerie;
};

// Answer of a key replacement.
class TAlteracaoNotasResponse : public TDadosJson<TAlteracaoNotasResponse, TBaseResponse> {
 public:
  // The class adds no fields to TBaseResponse. Its own description is still needed, because
  // FromJsonString must create a TAlteracaoNotasResponse for its cast to be valid.
  static const TClasseJson& Classe();
};

// Deletion of a rejected document.
class TExclusaoNotasRequest : public TDadosJson<TExclusaoNotasRequest> {
 public:
  static const TClasseJson& Classe();

  const std::string& cnpj() const { return FCnpj; }
  void Setcnpj(std::string value) { FCnpj = std::move(value); }
  const std::string& chaveAcesso() const { return FChaveAcesso; }
  void SetchaveAcesso(std::string value) { FChaveAcesso = std::move(value); }
  // False at the start, so a deletion asks for the number to be voided only when the caller sets
  // this flag.
  bool inutilizarNumeracao() const { return FInutilizarNumeracao; }
  void SetinutilizarNumeracao(bool value) { FInutilizarNumeracao = value; }

 private:
  std::string FCnpj;
  std::string FChaveAcesso;
  bool FInutilizarNumeracao = false;
};

// The voiding of a deleted document's number.
class TRetornoInutilizacao : public TDadosJson<TRetornoInutilizacao> {
 public:
  // Describes the voiding of a single number, so it has no first and last number as
  // TRetornoInutilizacoes has; the two classes are unrelated types despite their similar names.
  static const TClasseJson& Classe();

  std::int32_t statusNota() const { return FStatusNota; }
  void SetstatusNota(std::int32_t value) { FStatusNota = value; }
  std::int32_t codigoStatusSefaz() const { return FCodigoStatusSefaz; }
  void SetcodigoStatusSefaz(std::int32_t value) { FCodigoStatusSefaz = value; }
  const std::string& descricaoStatusSefaz() const { return FDescricaoStatusSefaz; }
  void SetdescricaoStatusSefaz(std::string value) { FDescricaoStatusSefaz = std::move(value); }
  const std::string& protocolo() const { return FProtocolo; }
  void Setprotocolo(std::string value) { FProtocolo = std::move(value); }
  // Converted from the stored text at each call, as in the other outcomes that keep their protocol
  // date as text.
  TDateTime dataProtocolo() const { return LeDataTexto(FDataProtocolo); }
  void SetdataProtocolo(TDateTime value) { FDataProtocolo = FormataDataTexto(value); }
  const std::string& xmlInutilizacao() const { return FXMLInutilizacao; }
  void SetxmlInutilizacao(std::string value) { FXMLInutilizacao = std::move(value); }
  const std::string& xmlRetornoInutilizacao() const { return FXMLRetornoInutilizacao; }
  void SetxmlRetornoInutilizacao(std::string value) { FXMLRetornoInutilizacao = std::move(value); }

 private:
  std::int32_t FStatusNota = 0;
  std::int32_t FCodigoStatusSefaz = 0;
  std::string FDescricaoStatusSefaz;
  std::string FProtocolo;
  std::string FDataProtocolo;
  std::string FXMLInutilizacao;
  std::string FXMLRetornoInutilizacao;
};

// Answer of a deletion; the voiding is absent unless the answer carries it.
class TExclusaoNotasResponse : public TDadosJson<TExclusaoNotasResponse, TBaseResponse> {
 public:
  static const TClasseJson& Classe();

  // Null until a voiding is set, for there is no constructor to create one. A null pointer is an
  // ordinary state of this answer and has to be tested before the status is read.
  TRetornoInutilizacao* retornoInutilizacao() const { return FRetornoInutilizacao.get(); }
  void SetretornoInutilizacao(std::unique_ptr<TRetornoInutilizacao> value) { FRetornoInutilizacao = std::move(value); }

 private:
  std::unique_ptr<TRetornoInutilizacao> FRetornoInutilizacao;
};

// Resend of documents by e-mail or SMS.
class TReenvioEmailSMSRequest : public TDadosJson<TReenvioEmailSMSRequest> {
 public:
  static const TClasseJson& Classe();

  const std::string& cnpj() const { return FCnpj; }
  void Setcnpj(std::string value) { FCnpj = std::move(value); }
  const std::vector<std::string>& chavesAcesso() const { return FChavesAcesso; }
  // Replaces the whole list. There is no accessor that allows changes in place, so to add one key,
  // copy the list, extend the copy and set it again. Passing the list with std::move avoids
  // copying the texts.
  void SetchavesAcesso(std::vector<std::string> value) { FChavesAcesso = std::move(value); }
  // The only list of destinations in the request, shared by all the keys. Entries are stored as
  // given, with duplicates and empty texts kept.
  const std::vector<std::string>& listaEmails() const { return FListaEmails; }
  void SetlistaEmails(std::vector<std::string> value) { FListaEmails = std::move(value); }

 private:
  std::string FCnpj;
  std::vector<std::string> FChavesAcesso;
  std::vector<std::string> FListaEmails;
};

// Outcome of one resend.
class TRetornoReenvioEmailSMS : public TDadosJson<TRetornoReenvioEmailSMS> {
 public:
  static const TClasseJson& Classe();

  // Starts as false, so an outcome that was never filled reads as having invalid data.
  bool dadosValidos() const { return FDadosValidos; }
  void SetdadosValidos(bool value) { FDadosValidos = value; }
  const std::string& chaveAcesso() const { return FChaveAcesso; }
  void SetchaveAcesso(std::string value) { FChaveAcesso = std::move(value); }
  const std::string& destinatario() const { return FDestinatario; }
  void Setdestinatario(std::string value) { FDestinatario = std::move(value); }
  std::int32_t statusReenvio() const { return FStatusReenvio; }
  void SetstatusReenvio(std::int32_t value) { FStatusReenvio = value; }

 private:
  bool FDadosValidos = false;
  std::string FChaveAcesso;
  std::string FDestinatario;
  std::int32_t FStatusReenvio = 0;
};

// One outcome per document and destination.
class TReenvioEmailSMSResponse : public TDadosJson<TReenvioEmailSMSResponse> {
 public:
  // Derives straight from TObjetoJson, without TBaseResponse, so the common answer fields are not
  // available here; the result has to be read from the entries.
  static const TClasseJson& Classe();

  // Entries need not be looked up by position in the request: each one names its own chaveAcesso
  // and destinatario, which is how to match an outcome with what was asked.
  const std::vector<std::unique_ptr<TRetornoReenvioEmailSMS>>& retornoReenvioEmailSms() const {
    return FRetornoReenvioEmailSms;
  }
  std::vector<std::unique_ptr<TRetornoReenvioEmailSMS>>& retornoReenvioEmailSms() { return FRetornoReenvioEmailSms; }

 private:
  // Empty on a new answer. A check that looks only for failed entries would pass on an empty list,
  // so test for emptiness first.
  std::vector<std::unique_ptr<TRetornoReenvioEmailSMS>> FRetornoReenvioEmailSms;
};
