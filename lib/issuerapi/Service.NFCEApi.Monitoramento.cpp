/*
 * Asks the issuer about its own state, or tells it to finish, with one constant row per operation.
 * Methods that return bool call Executa without a response class: the body is not read, and the
 * status alone decides the result. The others go through ExecutaLeitura and return the object
 * read, or null after a failure that did not raise. Some send no request object, in which case the
 * POST carries an empty body.
 */
#include "Service.NFCEApi.Operacao.h"

// The operations about the issuer itself: on line, branches' emission status, work in
// progress, version, storage, shut down.

namespace {

// Must stay above the rows that copy it: objects at namespace scope in one source file are built
// in the order of their definitions.
const std::string kFalhaConsultarArmazenamento = "Falha ao consultar armazenamento:\r\n";

// The 5000 ms apply to this request alone. Executa first has the token checked, and obtained if
// need be, with separate waits, so StatusAPI can take longer than five seconds to return.
const TOperacaoApi kStatusAPI{
    .Caminho = "/api/statusAPI",
    .TempoLimite = 5000,
    .TextoEntrada = "Status API",
    .TextoAposPreparo = "Consultou Status API",
    .TextoFalha = "Consulta Status API não realizada. Código HTTP:",
    .NomeTratador = "Status_API",
    .PrefixoErro = "Falha ao consultar status do sistema emissor:\r\n",
};

// Leaves TempoLimite out, so it waits for the client's standard time,
// TRESTRequest::kTimeoutPadrao.
const TOperacaoApi kConsultaAPI{
    .Caminho = "/api/consultarStatus",
    .TextoEntrada = "Consulta API METODO_CONSULTAR_STATUS_API",
    .TextoAposPreparo = "Preparou Request API",
    .TextoFalha = "Consulta Status API não realizada. Código HTTP:",
    .NomeTratador = "Consulta_Status_API",
    .PrefixoErro = kFalhaConsultarEmissor,
};

const TOperacaoApi kConsultaStatusEmissaoEmpresas{
    .Caminho = "/api/statusEmissaoEmpresas",
    .TempoLimite = 30000,
    .TextoEntrada = "Consulta Status Emissao Empresas",
    .TextoFalha = "Não foi possível obter os status de emissão das filiais. Código HTTP:",
    .NomeTratador = "METODO_STATUS_EMISSAO_EMPRESAS",
    .PrefixoErro = kFalhaConsultarEmissor,
};

// Without an error prefix, Executa logs a failure and returns before it looks at the answer's
// error body. FinalizaAPI therefore reports trouble in the exchange as false instead of an
// exception.
const TOperacaoApi kFinalizaAPI{
    .Caminho = "/api/finalizarApi",
    .TempoLimite = 300000,
    .TextoEntrada = "Finaliza API METODO_FINALIZAR_API",
    .TextoFalha = "Não foi possível finalizar o sistema emissor. Código HTTP:",
    .NomeTratador = "METODO_FINALIZAR_API",
    .PrefixoErro = std::nullopt,
};

const TOperacaoApi kProcessosEmExecucao{
    .Caminho = "/api/processosEmExecucao",
    .TempoLimite = 300000,
    .TextoEntrada = "Processos Em Execucao",
    .TextoFalha = "Não foi possível obter os processos em execução. Código HTTP:",
    .NomeTratador = "METODO_PROCESSOS_EM_EXECUCAO",
    .PrefixoErro = kFalhaConsultarEmissor,
};

const TOperacaoApi kInformacoesSistema{
    .Caminho = "/api/informacoesSistema",
    .TempoLimite = 300000,
    .TextoEntrada = "Informacoes Sistema",
    .TextoFalha = "Não foi possível obter informações do sistema. Código HTTP:",
    .NomeTratador = "METODO_INFORMACOES_SISTEMA",
    .PrefixoErro = kFalhaConsultarEmissor,
};

// Used only for a yes or no by ArmazenamentoAPI, hence the short wait. TextoEntrada is left out,
// so the first log line of its own comes after the preparation.
const TOperacaoApi kArmazenamentoAPI{
    .Caminho = "/api/consultarArmazenamentoDisco",
    .TempoLimite = 5000,
    .TextoAposPreparo = "Consultou Armazenamento",
    .TextoFalha = "Consulta de armazenamento realizada. Código HTTP:",
    .NomeTratador = "ESPACO_DISCO_LIVRE",
    .PrefixoErro = kFalhaConsultarArmazenamento,
};

// Same path as the row above, but here the answer is read, from the raw body, and the wait is
// 300000 ms.
const TOperacaoApi kArmazenamentoDiscAPI{
    .Caminho = "/api/consultarArmazenamentoDisco",
    .TempoLimite = 300000,
    .TextoAposPreparo = "Consultou Armazenamento",
    .TextoFalha = "Não foi possível realizar consulta de armazenamento. Código HTTP:",
    .NomeTratador = "ESPACO_DISCO_LIVRE",
    .PrefixoErro = kFalhaConsultarArmazenamento,
    .LeCorpoBruto = true,
};

}  // namespace

// True means that the status was 200. False also covers a token that could not be obtained and a
// refused connection, not only an issuer that answered badly.
bool TNFCEApi::StatusAPI() { return Executa(kStatusAPI, {}, nullptr).Sucesso; }

std::unique_ptr<TBaseResponse> TNFCEApi::ConsultaAPI(const TConsultaStatusRequest& pDados) {
  return ExecutaLeitura<TBaseResponse>(kConsultaAPI, {.Corpo = &pDados});
}

std::unique_ptr<TStatusEmissaoEmpresasResponse> TNFCEApi::ConsultaStatusEmissaoEmpresas() {
  return ExecutaLeitura<TStatusEmissaoEmpresasResponse>(kConsultaStatusEmissaoEmpresas, {});
}

bool TNFCEApi::FinalizaAPI() { return Executa(kFinalizaAPI, {}, nullptr).Sucesso; }

std::unique_ptr<TProcessosEmExecucaoResponse> TNFCEApi::ProcessosEmExecucao() {
  return ExecutaLeitura<TProcessosEmExecucaoResponse>(kProcessosEmExecucao, {});
}

std::unique_ptr<TInformacoesSistemaResponse> TNFCEApi::InformacoesSistema() {
  return ExecutaLeitura<TInformacoesSistemaResponse>(kInformacoesSistema, {});
}

bool TNFCEApi::ArmazenamentoAPI() { return Executa(kArmazenamentoAPI, {}, nullptr).Sucesso; }

std::unique_ptr<TConsultarArmazenamentoDisco> TNFCEApi::ArmazenamentoDiscAPI() {
  // The same class serves as request and answer. The object sent is a newly built one, with
  // nothing set by this method.
  const TConsultarArmazenamentoDisco pedido;
  return ExecutaLeitura<TConsultarArmazenamentoDisco>(kArmazenamentoDiscAPI, {.Corpo = &pedido});
}
