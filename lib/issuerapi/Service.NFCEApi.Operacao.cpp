/*
 * Carries out one row of the operation table from start to finish. PreparaRequest leaves the
 * holder with a clean request and a bearer token; body, wait and method are added after it, then
 * the status picks between reading the answer and reporting a failure. An empty result, with
 * Sucesso false and no object, is the failure value.
 */
#include <algorithm>

#include "Json.Segredos.h"
#include "Service.NFCEApi.Operacao.h"
#include "issuerapi/Service.NFCEApi.h"
#include "foundation/Util.LogArquivo.h"

// Every operation: entry text, preparation, body, execution, status test, reading; any error in
// between goes to the handler, which raises only for an answer carrying a JSON error body. The
// holder is freed on every path.
TResultadoOperacao TNFCEApi::Executa(const TOperacaoApi& pOperacao, const TChamadaApi& pChamada,
                                     const TClasseJson* pClasseResposta) {
  // Created outside the try block because the handler below still needs its response.
  const auto holder = NovoHolder();
  if (!pOperacao.TextoEntrada.empty()) vLog.Debug(this, pOperacao.TextoEntrada + pChamada.ComplementoEntrada);
  try {
    if (!PreparaRequest(*holder, pOperacao.Caminho + pChamada.ComplementoCaminho, 0)) return {};
    if (!pOperacao.TextoAposPreparo.empty())
      vLog.Debug(this, pOperacao.TextoAposPreparo + pChamada.ComplementoAposPreparo);

    if (pChamada.PreencheCorpo) pChamada.PreencheCorpo();
    // Taken only after PreparaRequest, which replaces the holder's objects: an earlier reference
    // would dangle, and settings made earlier would be lost.
    TRESTRequest& request = *holder->Request();
    if (pOperacao.Metodo == TRESTRequestMethod::rmPOST)
      request.AddBody(pChamada.Corpo ? EscreveObjetoJson(*pChamada.Corpo) : std::string(), "application/json");
    if (pOperacao.RepeteEntradaAposCorpo) vLog.Debug(this, pOperacao.TextoEntrada + pChamada.ComplementoEntrada);
    request.SetTimeout(pOperacao.TempoLimite);
    request.SetMethod(pOperacao.Metodo);
    request.Execute();

    const TRESTResponse& resposta = *holder->Response();
    const int status = resposta.StatusCode();
    if (std::find(pOperacao.StatusSucesso.begin(), pOperacao.StatusSucesso.end(), status) ==
        pOperacao.StatusSucesso.end()) {
      std::string texto = pOperacao.TextoFalha;
      // A text of the status itself wins over TextoFalha. For BuscaUsuarioPorLogin a 204 gives an
      // empty text and a silent return, while a 404 keeps the general text and is logged.
      for (const TTextoStatus& proprio : pOperacao.TextosPorStatus)
        if (proprio.Status == status) texto = proprio.Texto;
      if (texto.empty()) return {};
      const std::string linha = texto + std::to_string(status) + resposta.StatusText();
      vLog.Erro(this, linha);
      // Caught by the handler below, which may replace this message with the issuer's own error
      // text.
      if (pOperacao.LevantaEmFalhaDeStatus) throw Exception(linha);
      return {};
    }
    if (!pClasseResposta) return {true, nullptr};
    const std::string texto = pOperacao.LeCorpoBruto ? resposta.Content() : resposta.JSONText();
    if (pOperacao.LogaRespostaAntesDeLer) vLog.Erro(this, TextoRecebidoParaLog(texto, !pOperacao.LeCorpoBruto));
    return {true, LeObjetoJson(*pClasseResposta, texto)};
  } catch (const EConexaoRecusada&) {
    return {};  // the check logged it, once until the outcome changes
  } catch (const std::exception& e) {
    const std::string falha = "Falha no método: " + pOperacao.NomeTratador + ". Motivo:\r\n";
    vLog.Erro(this, falha + e.what());
    if (!pOperacao.PrefixoErro) return {};
    // The response may also be that of the token request, since GeraToken uses this same holder.
    const std::optional<std::string> msgErro = TrataErroAPI(holder->Response()->JSONText());
    if (!msgErro) return {};
    vLog.Erro(this, falha + *msgErro);
    throw Exception(*pOperacao.PrefixoErro + *msgErro);
  }
}
