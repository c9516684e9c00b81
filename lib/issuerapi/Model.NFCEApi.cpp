/*
 * Builds, for the response and request types of the issuer API, the description that ties each
 * registered member to its JSON key. Every Classe() keeps its description in a function-local
 * static: the first call builds it through the TDescricaoJson chain that ends in Monta(), and
 * later calls return the same object by reference. The two constructors allocate nested responses
 * that are held through pointers. The key strings are the wire contract, so renaming a member must
 * leave its key alone.
 */
#include "issuerapi/Model.NFCEApi.h"

const TClasseJson& TToken::Classe() {
  // The language runs this initialisation once even when several threads arrive together, so
  // building the description needs no lock. Campo takes the member's name, its JSON key and a
  // pointer to the member; the timestamp is registered with DataHora instead.
  static const TClasseJson classe = TDescricaoJson<TToken>("TToken")
                                        .Campo("FAccess_token", "access_token", &TToken::FAccess_token)
                                        .Campo("FExpires_in", "expires_in", &TToken::FExpires_in)
                                        .Campo("Fjti", "jti", &TToken::Fjti)
                                        .DataHora("FDT_Consulta", "DT_Consulta", &TToken::FDT_Consulta)
                                        .Monta();
  return classe;
}

const TClasseJson& TErrorResponse::Classe() {
  // These two keys are the pair OAuth 2.0 defines for a failed token request, which is why they
  // stay in snake case, unlike the camel-case keys of the status types.
  static const TClasseJson classe =
      TDescricaoJson<TErrorResponse>("TErrorResponse")
          .Campo("FError", "error", &TErrorResponse::FError)
          .Campo("FError_description", "error_description", &TErrorResponse::FError_description)
          .Monta();
  return classe;
}

const TClasseJson& TValidacaoResponse::Classe() {
  static const TClasseJson classe = TDescricaoJson<TValidacaoResponse>("TValidacaoResponse")
                                        .Campo("FDadosValidos", "dadosValidos", &TValidacaoResponse::FDadosValidos)
                                        .Campo("FMensagens", "mensagens", &TValidacaoResponse::FMensagens)
                                        .Campo("FSucesso", "sucesso", &TValidacaoResponse::FSucesso)
                                        .Monta();
  return classe;
}

const TClasseJson& TStatusResponse::Classe() {
  using T = TStatusResponse;
  // The keys statusEmissao, tipoAmbiente and quantidadeNotasContingencia also occur in
  // TRetornoStatusEmissao. Each class has its own table, so a change to one of these keys has to
  // be made in both.
  static const TClasseJson classe =
      TDescricaoJson<T>("TStatusResponse")
          .Campo("FDiasVencimentoCertificado", "diasVencimentoCertificado", &T::FDiasVencimentoCertificado)
          .Campo("FStatusEmissao", "statusEmissao", &T::FStatusEmissao)
          .Campo("FStatusNotasContingencia", "statusNotasContingencia", &T::FStatusNotasContingencia)
          .Campo("FQuantidadeNotasContingencia", "quantidadeNotasContingencia", &T::FQuantidadeNotasContingencia)
          .Campo("FStatusSefaz", "statusSefaz", &T::FStatusSefaz)
          .Campo("FTipoAmbiente", "tipoAmbiente", &T::FTipoAmbiente)
          .Monta();
  return classe;
}

// Both parts exist as soon as the object does, so they can be reached before any JSON is read. A
// non-null pointer therefore does not show that the server sent that part.
TBaseResponse::TBaseResponse()
    : FRetornoStatus(std::make_unique<TStatusResponse>()), FRetornoValidacao(std::make_unique<TValidacaoResponse>()) {}

const TClasseJson& TBaseResponse::Classe() {
  static const TClasseJson classe =
      TDescricaoJson<TBaseResponse>("TBaseResponse")
          .Campo("FRetornoStatus", "retornoStatus", &TBaseResponse::FRetornoStatus)
          .Campo("FRetornoValidacao", "retornoValidacao", &TBaseResponse::FRetornoValidacao)
          .Campo("FVersaoAPI", "versaoAPI", &TBaseResponse::FVersaoAPI)
          .Monta();
  return classe;
}

const TClasseJson& TConsultaStatusRequest::Classe() {
  // The member starts with a lowercase f here, and the first argument repeats that spelling
  // exactly.
  static const TClasseJson classe = TDescricaoJson<TConsultaStatusRequest>("TConsultaStatusRequest")
                                        .Campo("fCnpj", "cnpj", &TConsultaStatusRequest::fCnpj)
                                        .Monta();
  return classe;
}

const TClasseJson& TRetornoStatusEmissao::Classe() {
  using T = TRetornoStatusEmissao;
  static const TClasseJson classe =
      TDescricaoJson<T>("TRetornoStatusEmissao")
          .Campo("FCnpj", "cnpj", &T::FCnpj)
          .Campo("FEmpresa", "empresa", &T::FEmpresa)
          .Campo("FStatusEmissao", "statusEmissao", &T::FStatusEmissao)
          .Campo("FTipoAmbiente", "tipoAmbiente", &T::FTipoAmbiente)
          .Campo("FVencimentoCertificado", "vencimentoCertificado", &T::FVencimentoCertificado)
          .Campo("FQuantidadeNotasContingencia", "quantidadeNotasContingencia", &T::FQuantidadeNotasContingencia)
          .Monta();
  return classe;
}

// Only the validation part is allocated here; FRetornoStatusEmissao is left to its own
// initialisation.
TStatusEmissaoEmpresasResponse::TStatusEmissaoEmpresasResponse()
    : FRetornoValidacao(std::make_unique<TValidacaoResponse>()) {}

const TClasseJson& TStatusEmissaoEmpresasResponse::Classe() {
  using T = TStatusEmissaoEmpresasResponse;
  static const TClasseJson classe =
      TDescricaoJson<T>("TStatusEmissaoEmpresasResponse")
          .Campo("FRetornoValidacao", "retornoValidacao", &T::FRetornoValidacao)
          .Campo("FRetornoStatusEmissao", "retornoStatusEmissao", &T::FRetornoStatusEmissao)
          .Monta();
  return classe;
}

const TClasseJson& TProcessosEmExecucaoResponse::Classe() {
  using T = TProcessosEmExecucaoResponse;
  static const TClasseJson classe = TDescricaoJson<T>("TProcessosEmExecucaoResponse")
                                        .Campo("FProcessosEmExecucao", "processosEmExecucao", &T::FProcessosEmExecucao)
                                        .Campo("FProcessos", "processos", &T::FProcessos)
                                        .Monta();
  return classe;
}

const TClasseJson& TInformacoesSistemaResponse::Classe() {
  using T = TInformacoesSistemaResponse;
  static const TClasseJson classe = TDescricaoJson<T>("TInformacoesSistemaResponse")
                                        .Campo("FRetornoValidacao", "retornoValidacao", &T::FRetornoValidacao)
                                        .Campo("FVersao", "versao", &T::FVersao)
                                        .Campo("FMelhorHorarioAtualizacaoSistema", "melhorHorarioAtualizacaoSistema",
                                               &T::FMelhorHorarioAtualizacaoSistema)
                                        .Monta();
  return classe;
}

const TClasseJson& TConsultarArmazenamentoDisco::Classe() {
  using T = TConsultarArmazenamentoDisco;
  // These keys start with a capital, and the one for FNomeMaquinaAPI shares little with the
  // member's name, so a key cannot be derived from its member and has to be copied exactly.
  static const TClasseJson classe =
      TDescricaoJson<T>("TConsultarArmazenamentoDisco")
          .Campo("FArmazenamentoLocal", "ArmazenamentoLocal", &T::FArmazenamentoLocal)
          .Campo("FNomeMaquinaAPI", "NomeArmazenamentoAPI", &T::FNomeMaquinaAPI)
          .Campo("FQuantidadeArmazenamento", "QuantidadeArmazenamento", &T::FQuantidadeArmazenamento)
          .Monta();
  return classe;
}
