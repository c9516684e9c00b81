/*
 * Carries companies, users and their rights on features as plain data that converts to and from
 * JSON. Each class keeps its values in private members and describes them once through Classe();
 * TDadosJson builds ToJsonString and FromJsonString on that description. Setters store what they
 * are given without checks, so agreement between fields is the caller's concern. A nested company
 * or permission belongs to the object that holds it: getters lend it, and a setter that takes a
 * unique_ptr destroys the one it replaces.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "issuerapi/Model.NFCEApi.h"

// Companies and users that the issuer serves. The CSC, the password and its confirmation are
// secrets: they travel only inside request bodies, never into a log line.

// A company (issuing branch). The CSC (the taxpayer's NFC-e security code) is a secret.
class TEmpresa : public TDadosJson<TEmpresa> {
 public:
  // Both directions of the JSON conversion go through this description, so a new member stays out
  // of the text until it is registered there. The description must also create a TEmpresa, because
  // FromJsonString casts the object it gets back with an unchecked static_cast.
  static const TClasseJson& Classe();

  // A double holds whole numbers exactly only up to 9007199254740992 (2 to the power 53);
  // 9007199254740993 would be stored as 9007199254740992, and two ids could become one.
  double id() const { return FId; }
  void Setid(double value) { FId = value; }
  bool ativo() const { return FAtivo; }
  void Setativo(bool value) { FAtivo = value; }
  const std::string& bairro() const { return FBairro; }
  void Setbairro(std::string value) { FBairro = std::move(value); }
  // Text keeps leading zeros that a number would drop: "01310" stays "01310" and does not become
  // 1310. Punctuation stays as given too.
  const std::string& cep() const { return FCep; }
  void Setcep(std::string value) { FCep = std::move(value); }
  const std::string& cidade() const { return FCidade; }
  void Setcidade(std::string value) { FCidade = std::move(value); }
  const std::string& cnpj() const { return FCnpj; }
  void Setcnpj(std::string value) { FCnpj = std::move(value); }
  std::int32_t codigoClienteSac() const { return FCodigoClienteSac; }
  void SetcodigoClienteSac(std::int32_t value) { FCodigoClienteSac = value; }
  const std::string& codigoIbge() const { return FCodigoIbge; }
  void SetcodigoIbge(std::string value) { FCodigoIbge = std::move(value); }
  const std::string& complemento() const { return FComplemento; }
  void Setcomplemento(std::string value) { FComplemento = std::move(value); }
  // The secret comes back as plain text, so neither it nor the company's ToJsonString output
  // belongs in a log.
  const std::string& csc() const { return FCsc; }
  void Setcsc(std::string value) { FCsc = std::move(value); }
  const std::string& endereco() const { return FEndereco; }
  void Setendereco(std::string value) { FEndereco = std::move(value); }
  const std::string& estado() const { return FEstado; }
  void Setestado(std::string value) { FEstado = std::move(value); }
  const std::string& idToken() const { return FIdToken; }
  void SetidToken(std::string value) { FIdToken = std::move(value); }
  const std::string& nomeFantasia() const { return FNomeFantasia; }
  void SetnomeFantasia(std::string value) { FNomeFantasia = std::move(value); }
  const std::string& numero() const { return FNumero; }
  void Setnumero(std::string value) { FNumero = std::move(value); }
  const std::string& razaoSocial() const { return FRazaoSocial; }
  void SetrazaoSocial(std::string value) { FRazaoSocial = std::move(value); }
  const std::string& telefone() const { return FTelefone; }
  void Settelefone(std::string value) { FTelefone = std::move(value); }

 private:
  double FId = 0;
  bool FAtivo = false;
  std::string FBairro;
  std::string FCep;
  std::string FCidade;
  std::string FCnpj;
  std::int32_t FCodigoClienteSac = 0;
  std::string FCodigoIbge;
  std::string FComplemento;
  std::string FCsc;
  std::string FEndereco;
  std::string FEstado;
  std::string FIdToken;
  std::string FNomeFantasia;
  std::string FNumero;
  std::string FRazaoSocial;
  std::string FTelefone;
};

// Answer of a company registration; it starts with an empty company.
class TBaseEmpresaResponse : public TDadosJson<TBaseEmpresaResponse, TBaseResponse> {
 public:
  TBaseEmpresaResponse();
  static const TClasseJson& Classe();

  // Lends the company: the response still owns it, so the caller must not delete it or use it
  // after the response is gone. The method is const, yet the company it points to can be changed.
  TEmpresa* retornoObjeto() const { return FRetornoObjeto.get(); }
  // Pointers taken earlier from retornoObjeto() dangle after this call. An empty value leaves the
  // response without a company, and the getter then returns null.
  void SetretornoObjeto(std::unique_ptr<TEmpresa> value) { FRetornoObjeto = std::move(value); }
  bool requerConfiguracao() const { return FRequerConfiguracao; }
  void SetrequerConfiguracao(bool value) { FRequerConfiguracao = value; }

 private:
  std::unique_ptr<TEmpresa> FRetornoObjeto;
  bool FRequerConfiguracao = false;
};

// A user's rights on one feature.
class TPermissoes : public TDadosJson<TPermissoes> {
 public:
  static const TClasseJson& Classe();

  // The three rights flags are independent: setting acessoTotal and then semAcesso leaves both
  // true. Whoever changes the level must clear the other flags.
  bool acessoTotal() const { return FAcessoTotal; }
  void SetacessoTotal(bool value) { FAcessoTotal = value; }
  const std::string& funcionalidade() const { return FFuncionalidade; }
  void Setfuncionalidade(std::string value) { FFuncionalidade = std::move(value); }
  double id() const { return FId; }
  void Setid(double value) { FId = value; }
  bool semAcesso() const { return FSemAcesso; }
  void SetsemAcesso(bool value) { FSemAcesso = value; }
  bool somenteLeitura() const { return FSomenteLeitura; }
  void SetsomenteLeitura(bool value) { FSomenteLeitura = value; }

 private:
  bool FAcessoTotal = false;
  std::string FFuncionalidade;
  double FId = 0;
  bool FSemAcesso = false;
  bool FSomenteLeitura = false;
};

// A user of the issuer; it starts with an empty company. The password and its confirmation are
// secrets.
class TUsuario : public TDadosJson<TUsuario> {
 public:
  TUsuario();
  static const TClasseJson& Classe();

  bool ativo() const { return FAtivo; }
  void Setativo(bool value) { FAtivo = value; }
  const std::string& confirmacaoSenha() const { return FConfirmacaoSenha; }
  // Stored apart from senha and not compared with it, so a mismatch shows up only where a caller
  // checks both.
  void SetconfirmacaoSenha(std::string value) { FConfirmacaoSenha = std::move(value); }
  TEmpresa* empresa() const { return FEmpresa.get(); }
  void Setempresa(std::unique_ptr<TEmpresa> value) { FEmpresa = std::move(value); }
  double id() const { return FId; }
  void Setid(double value) { FId = value; }
  const std::string& login() const { return FLogin; }
  void Setlogin(std::string value) { FLogin = std::move(value); }
  const std::string& nome() const { return FNome; }
  void Setnome(std::string value) { FNome = std::move(value); }
  // Only the list itself is read-only here; the permissions it points to can still be changed
  // through it.
  const std::vector<std::unique_ptr<TPermissoes>>& permissoes() const { return FPermissoes; }
  // There is no setter for the list, so it is filled in place, for example with
  // push_back(std::make_unique<TPermissoes>()). Erasing an entry destroys its permission, while
  // adding entries moves the owning pointers but not the permissions themselves.
  std::vector<std::unique_ptr<TPermissoes>>& permissoes() { return FPermissoes; }
  bool podeAcessarDadosTodasEmpresas() const { return FPodeAcessarDadosTodasEmpresas; }
  void SetpodeAcessarDadosTodasEmpresas(bool value) { FPodeAcessarDadosTodasEmpresas = value; }
  const std::string& senha() const { return FSenha; }
  void Setsenha(std::string value) { FSenha = std::move(value); }
  bool suporteTemporario() const { return FSuporteTemporario; }
  void SetsuporteTemporario(bool value) { FSuporteTemporario = value; }
  const std::string& tipoAcesso() const { return FTipoAcesso; }
  void SettipoAcesso(std::string value) { FTipoAcesso = std::move(value); }

 private:
  bool FAtivo = false;
  std::string FConfirmacaoSenha;
  std::unique_ptr<TEmpresa> FEmpresa;
  double FId = 0;
  std::string FLogin;
  std::string FNome;
  std::vector<std::unique_ptr<TPermissoes>> FPermissoes;
  bool FPodeAcessarDadosTodasEmpresas = false;
  std::string FSenha;
  bool FSuporteTemporario = false;
  std::string FTipoAcesso;
};
