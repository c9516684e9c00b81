/*
 * Describes the company, permission and user records for the JSON reader and writer. Each Classe()
 * ties member pointers to JSON keys in a table that is built on the first call and then shared by
 * all callers, and the constructors create the nested company so that it exists before anything is
 * read. A member that is not registered here is neither read nor written.
 */
#include "issuerapi/Model.Cadastros.h"

const TClasseJson& TEmpresa::Classe() {
  using T = TEmpresa;
  // A function-local static is initialised once, even with several threads calling, and the
  // returned reference stays valid until the program ends. Campo receives no type, only the member
  // pointer, so changing a member's type in the class also changes how its value is converted.
  static const TClasseJson classe = TDescricaoJson<T>("TEmpresa")
                                        .Campo("FId", "id", &T::FId)
                                        .Campo("FAtivo", "ativo", &T::FAtivo)
                                        .Campo("FBairro", "bairro", &T::FBairro)
                                        .Campo("FCep", "cep", &T::FCep)
                                        .Campo("FCidade", "cidade", &T::FCidade)
                                        .Campo("FCnpj", "cnpj", &T::FCnpj)
                                        .Campo("FCodigoClienteSac", "codigoClienteSac", &T::FCodigoClienteSac)
                                        .Campo("FCodigoIbge", "codigoIbge", &T::FCodigoIbge)
                                        .Campo("FComplemento", "complemento", &T::FComplemento)
                                        .Campo("FCsc", "csc", &T::FCsc)
                                        .Campo("FEndereco", "endereco", &T::FEndereco)
                                        .Campo("FEstado", "estado", &T::FEstado)
                                        .Campo("FIdToken", "idToken", &T::FIdToken)
                                        .Campo("FNomeFantasia", "nomeFantasia", &T::FNomeFantasia)
                                        .Campo("FNumero", "numero", &T::FNumero)
                                        .Campo("FRazaoSocial", "razaoSocial", &T::FRazaoSocial)
                                        .Campo("FTelefone", "telefone", &T::FTelefone)
                                        .Monta();
  return classe;
}

// An answer without retornoObjeto thus leaves an empty TEmpresa in place, not a null pointer. An
// explicit null in the answer still goes through Limpa, and an object replaces this instance with
// a new one.
TBaseEmpresaResponse::TBaseEmpresaResponse() : FRetornoObjeto(std::make_unique<TEmpresa>()) {}

const TClasseJson& TBaseEmpresaResponse::Classe() {
  using T = TBaseEmpresaResponse;
  // Herda brings in the description of TBaseResponse, whose own static is completed first, during
  // this initialisation; only the added fields are listed here.
  static const TClasseJson classe = TDescricaoJson<T>("TBaseEmpresaResponse")
                                        .Herda(TBaseResponse::Classe())
                                        .Campo("FRetornoObjeto", "retornoObjeto", &T::FRetornoObjeto)
                                        .Campo("FRequerConfiguracao", "requerConfiguracao", &T::FRequerConfiguracao)
                                        .Monta();
  return classe;
}

const TClasseJson& TPermissoes::Classe() {
  using T = TPermissoes;
  static const TClasseJson classe = TDescricaoJson<T>("TPermissoes")
                                        .Campo("FAcessoTotal", "acessoTotal", &T::FAcessoTotal)
                                        .Campo("FFuncionalidade", "funcionalidade", &T::FFuncionalidade)
                                        .Campo("FId", "id", &T::FId)
                                        .Campo("FSemAcesso", "semAcesso", &T::FSemAcesso)
                                        .Campo("FSomenteLeitura", "somenteLeitura", &T::FSomenteLeitura)
                                        .Monta();
  return classe;
}

// A new user is therefore written with a company object under "empresa", where a null pointer
// would give null.
TUsuario::TUsuario() : FEmpresa(std::make_unique<TEmpresa>()) {}

const TClasseJson& TUsuario::Classe() {
  using T = TUsuario;
  // The keys senha and confirmacaoSenha, like csc in TEmpresa, are matched by the list in
  // ChaveSecreta. The writer puts their values out in clear and only the log path masks them, so a
  // renamed key must be changed in that list too.
  static const TClasseJson classe =
      TDescricaoJson<T>("TUsuario")
          .Campo("FAtivo", "ativo", &T::FAtivo)
          .Campo("FConfirmacaoSenha", "confirmacaoSenha", &T::FConfirmacaoSenha)
          .Campo("FEmpresa", "empresa", &T::FEmpresa)
          .Campo("FId", "id", &T::FId)
          .Campo("FLogin", "login", &T::FLogin)
          .Campo("FNome", "nome", &T::FNome)
          .Campo("FPermissoes", "permissoes", &T::FPermissoes)
          .Campo("FPodeAcessarDadosTodasEmpresas", "podeAcessarDadosTodasEmpresas", &T::FPodeAcessarDadosTodasEmpresas)
          .Campo("FSenha", "senha", &T::FSenha)
          .Campo("FSuporteTemporario", "suporteTemporario", &T::FSuporteTemporario)
          .Campo("FTipoAcesso", "tipoAcesso", &T::FTipoAcesso)
          .Monta();
  return classe;
}
