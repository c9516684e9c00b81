/*
 * Builds the request object of each document operation and runs it through ExecutaLeitura with the
 * row that holds its path, wait and texts. The request objects are locals passed by pointer, which
 * works because the operation finishes before the method returns. Arguments that need conversion
 * are filled in by a callback inside Executa, so that a bad one is handled like any other failure
 * of the operation. Unless an error is raised, a failure comes back as a null pointer.
 */
#include "Json.Segredos.h"
#include "Service.NFCEApi.Operacao.h"
#include "foundation/Util.Conversao.h"
#include "foundation/Util.Funcoes.Texto.h"
#include "foundation/Util.Utf8.h"

// The operations on fiscal documents other than the send: cancel, look up by key or by number
// and series, contingency list, key replacement, deletion, resend by e-mail or SMS.

namespace {

// With RepeteEntradaAposCorpo the entry line is written twice: before the preparation, and again
// once the body has been added. A log with only the first one shows that the cancellation stopped
// before it was sent.
const TOperacaoApi kCancelarNFCE{
    .Caminho = "/api/cancelarNFCe",
    .TextoEntrada = "NFC-e a ser cancelada: ",
    .TextoFalha = "Cancelamento de NFCE não realizado. Código HTTP:",
    .NomeTratador = "METODO_CANCELAR_NFCE",
    .PrefixoErro = "Falha ao cancelar NFC-e no sistema emissor:\r\n",
    .RepeteEntradaAposCorpo = true,
};

// A status other than 200 is thrown inside Executa and caught by its own handler. The caller gets
// an exception if the answer carries a JSON error body, and null otherwise.
const TOperacaoApi kConsultarNota{
    .Caminho = "/api/consultarNFCe",
    .TempoLimite = 30000,
    .TextoEntrada = "Consultar Nota",
    .TextoFalha = "Consulta na SEFAZ não realizada. Código HTTP:",
    .NomeTratador = "CONSULTAR_NFCE",
    .PrefixoErro = kFalhaConsultarEmissor,
    .LevantaEmFalhaDeStatus = true,
    .LogaRespostaAntesDeLer = true,
};

// Shares its path with kConsultarNota; what differs for the issuer is the request object, which
// carries number and series instead of the access key.
const TOperacaoApi kConsultarNotaPeloNumeroESerie{
    .Caminho = "/api/consultarNFCe",
    .TextoEntrada = "Consultar Nota Pelo Numero ESerie: ",
    .TextoFalha = "Consulta de nota não realizada. Código HTTP:",
    .NomeTratador = "CONSULTAR_NFCE",
    .PrefixoErro = kFalhaConsultarEmissor,
    .LevantaEmFalhaDeStatus = true,
};

// The 300000 ms (five minutes) cover only the operation itself. The token exchanges made before it
// have their own shorter limit.
const TOperacaoApi kConsultarStatusContingencia{
    .Caminho = "/api/consultarNotasContingencia",
    .TempoLimite = 300000,
    .TextoEntrada = "Consultar Status Contingencia",
    .TextoFalha = "Consulta de status em contingência não realizada. Código HTTP:",
    .NomeTratador = "CONSULTAR_NOTAS_CONT",
    .PrefixoErro = kFalhaConsultarEmissor,
};

const TOperacaoApi kAlterarNotaRejeitada{
    .Caminho = "/api/alterarNotaRejeitada",
    .TempoLimite = 30000,
    .TextoEntrada = "Alterar Nota Rejeitada",
    .TextoFalha = "Alteração da nota não realizada. Código HTTP:",
    .NomeTratador = "METODO_ALTERAR_NOTA_REJEITADA",
    .PrefixoErro = kFalhaConsultarEmissor,
};

const TOperacaoApi kExcluirNotaRejeitada{
    .Caminho = "/api/excluirNotaRejeitada",
    .TempoLimite = 300000,
    .TextoEntrada = "Excluir Nota Rejeitada",
    .TextoFalha = "Exclusão de nota(s) não realizada. Código HTTP:",
    .NomeTratador = "METODO_EXCLUIR_NOTA_REJEITADA",
    .PrefixoErro = kFalhaConsultarEmissor,
};

const TOperacaoApi kReenviarEmailSMS{
    .Caminho = "/api/reenviarEmailSMS",
    .TempoLimite = 300000,
    .TextoEntrada = "ReenviarEmailSMS ",
    .TextoFalha = "Reenvio de E-mail/SMS não realizado. Código HTTP:",
    .NomeTratador = "REENVIAR_EMAIL_SMS",
    .PrefixoErro = kFalhaConsultarEmissor,
};

// Positions in the 44-digit access key (counted from 1).
constexpr int kInicioSerie = 23, kTamanhoSerie = 3;
// The number starts where the series ends: 23 + 3 = 26, and its nine digits run up to position 34.
constexpr int kInicioNumero = 26, kTamanhoNumero = 9;

}  // namespace

std::unique_ptr<TCancelamentoNFCeResponse> TNFCEApi::CancelarNFCE(const TCancelamentoNFCE& pNFCE) {
  // The complement is logged, so it is the masked JSON, while Corpo points to the caller's object
  // and sends the real values. The masking happens before Executa starts, outside its error
  // handling.
  return ExecutaLeitura<TCancelamentoNFCeResponse>(
      kCancelarNFCE, {.ComplementoEntrada = OcultaSegredosJson(pNFCE.ToJsonString()), .Corpo = &pNFCE});
}

std::unique_ptr<TConsultaNotasResponse> TNFCEApi::ConsultarNota(const std::string& pCNPJ,
                                                                const std::string& pChaveAcesso, bool pNaoRetornaXml,
                                                                bool pNaoRetornaStatusSefaz) {
  TConsultaNotasRequest pedido;
  pedido.Setcnpj(pCNPJ);
  pedido.SetchaveAcesso(pChaveAcesso);
  pedido.SetnaoRetornaXml(pNaoRetornaXml);
  pedido.SetnaoRetornaStatusSefaz(pNaoRetornaStatusSefaz);
  // The pointer to the local object stays valid because ExecutaLeitura returns only after the
  // request has been written and answered.
  return ExecutaLeitura<TConsultaNotasResponse>(kConsultarNota, {.Corpo = &pedido});
}

std::unique_ptr<TConsultaNotasResponse> TNFCEApi::ConsultarNotaPeloNumeroESerie(const std::string& pCNPJ,
                                                                                const std::string& pNumero,
                                                                                const std::string& pSerie,
                                                                                bool pNaoRetornaXml,
                                                                                bool pNaoRetornaStatusSefaz) {
  TConsultaNotaPeloNumeroRequest pedido;
  pedido.Setcnpj(pCNPJ);
  pedido.SetnaoRetornaXml(pNaoRetornaXml);
  pedido.SetnaoRetornaStatusSefaz(pNaoRetornaStatusSefaz);
  // The callback captures the same object that Corpo points to. Executa calls it before it turns
  // the object into JSON, so number and series are in the body although they are not set yet here.
  return ExecutaLeitura<TConsultaNotasResponse>(kConsultarNotaPeloNumeroESerie,
                                                {.ComplementoEntrada = pNumero, .Corpo = &pedido, .PreencheCorpo = [&] {
                                                   // Converted inside the callback and not above: a
                                                   // number or series that does not convert is then
                                                   // logged by Executa under this operation's name, and
                                                   // the request is not sent.
                                                   pedido.SetnumeroNfce(StrToInt(pNumero));
                                                   pedido.Setserie(StrToInt(pSerie));
                                                 }});
}

std::unique_ptr<TConsultaContingenciaResponse> TNFCEApi::ConsultarStatusContingencia(const std::string& pCNPJ,
                                                                                     TDateTime pVersion,
                                                                                     const std::string& pSerie) {
  TConsultaContingenciaRequest pedido;
  pedido.Setcnpj(pCNPJ);
  pedido.Setversion(pVersion);
  // As in the look-up by number, only the series waits for the callback, since it is the one
  // argument that has to be converted.
  return ExecutaLeitura<TConsultaContingenciaResponse>(
      kConsultarStatusContingencia, {.Corpo = &pedido, .PreencheCorpo = [&] { pedido.Setserie(StrToInt(pSerie)); }});
}

std::unique_ptr<TAlteracaoNotasResponse> TNFCEApi::AlterarNotaRejeitada(const std::string& pCNPJ,
                                                                        const std::string& pChaveAcessoOld,
                                                                        const std::string& pChaveAcessoNew) {
  TAlteracaoNotasRequest pedido;
  pedido.Setcnpj(pCNPJ);
  pedido.SetchaveAcessoOld(pChaveAcessoOld);
  pedido.SetchaveAcessoNew(pChaveAcessoNew);
  // Number and series come from the old key, so the caller does not pass them separately. With
  // "001" in positions 23 to 25 and "000000123" in 26 to 34, the number goes out as "000000123",
  // zeros included.
  pedido.SetnumeroNFCe(Copy(pChaveAcessoOld, kInicioNumero, kTamanhoNumero));
  // Unlike the number, the series passes through RetiraZeroAEsquerda before it is stored in the
  // request.
  pedido.Setserie(TFuncoesTexto().RetiraZeroAEsquerda(Copy(pChaveAcessoOld, kInicioSerie, kTamanhoSerie)));
  return ExecutaLeitura<TAlteracaoNotasResponse>(kAlterarNotaRejeitada, {.Corpo = &pedido});
}

std::unique_ptr<TExclusaoNotasResponse> TNFCEApi::ExcluirNotaRejeitada(const std::string& pCNPJ,
                                                                       const std::string& pChaveAcesso) {
  TExclusaoNotasRequest pedido;
  pedido.Setcnpj(pCNPJ);
  pedido.SetchaveAcesso(pChaveAcesso);
  // Fixed to true for each deletion: callers of this method have no way to choose otherwise.
  pedido.SetinutilizarNumeracao(true);
  return ExecutaLeitura<TExclusaoNotasResponse>(kExcluirNotaRejeitada, {.Corpo = &pedido});
}

std::unique_ptr<TReenvioEmailSMSResponse> TNFCEApi::ReenviarEmailSMS(
    const std::string& pCNPJ, const std::vector<std::string>& pColecaoChavesAcesso,
    const std::vector<std::string>& pColecaoEmails) {
  TReenvioEmailSMSRequest pedido;
  pedido.Setcnpj(pCNPJ);
  pedido.SetchavesAcesso(pColecaoChavesAcesso);
  pedido.SetlistaEmails(pColecaoEmails);
  // Both lists go into the request as received, with no check here for empty ones or for repeated
  // entries.
  return ExecutaLeitura<TReenvioEmailSMSResponse>(kReenviarEmailSMS, {.Corpo = &pedido});
}
