#include "Json.Segredos.h"
#include "issuerapi/Service.NFCEApi.h"
#include "foundation/Util.LogArquivo.h"

// The send of a document for authorisation. Unlike the other operations it starts from a fresh
// token (logoff, then a new one), sends once more when the issuer rejects the token, and raises
// on every failure.

namespace {

const std::string kCaminhoEnvio = "/api/enviarNFCe";
const std::string kFalhaEnvio = "Falha no método: METODO_ENVIAR_NFCE. Motivo:\r\n";
const std::string kConsulteLog = "\r\n Consulte o Log para mais detalhes.";

std::string CodigoEMotivo(const TRESTResponse& pResposta) {
  return std::to_string(pResposta.StatusCode()) + pResposta.StatusText();
}

}  // namespace

std::unique_ptr<TNFCEResponse> TNFCEApi::EnviarNFCE(const TNfce& pNFCE) {
  const auto holder = NovoHolder();
  const std::string documento = pNFCE.ToJsonString();
  vLog.Debug(this, "NFC-e preparada: " + OcultaSegredosJson(documento));
  try {
    ExecutaEnvio(*holder, documento);
    if (holder->Response()->StatusCode() != 200) {
      bool tokenInvalido = false;
      if (holder->Response()->StatusCode() == 401 && ErroTokenInvalido(holder->Response()->JSONText())) {
        vLog.Debug(this, "Tentando enviar a nota novamente por conta de token inválido.");
        ExecutaEnvio(*holder, documento);
        if (holder->Response()->StatusCode() == 401) tokenInvalido = ErroTokenInvalido(holder->Response()->JSONText());
      }
      const TRESTResponse& resposta = *holder->Response();
      if (resposta.StatusCode() != 200) {
        vLog.Erro(this, "Emissão de NFCE não realizada. Código HTTP:" + CodigoEMotivo(resposta) +
                            " - CONTEÚDO: " + TextoRecebidoParaLog(resposta.Content()));
        if (tokenInvalido) {
          vLog.Debug(this, "Erro de token inválido na emissão da NFC-e.");
          throw EFalhaLogin(" Emissão de NFC-e não realizada. Erro de token inválido na emissão da NFC-e.\r" +
                            CodigoEMotivo(resposta) + kConsulteLog);
        }
        throw Exception("Emissão de NFC-e não realizada. Rejeição HTTP:" + CodigoEMotivo(resposta) + kConsulteLog);
      }
    }
    return TNFCEResponse::FromJsonString(holder->Response()->JSONText());
  } catch (const std::exception& e) {
    vLog.Erro(this, kFalhaEnvio + e.what());
    // The caller always receives a generic error: the issuer's own error text when its answer
    // carries one, otherwise the failure's message.
    if (const std::optional<std::string> msgErro = TrataErroAPI(holder->Response()->JSONText())) {
      vLog.Erro(this, kFalhaEnvio + *msgErro);
      throw Exception(*msgErro);
    }
    throw Exception(e.what());
  }
}

// With a token held, it is revoked and a new one obtained before the send; with none (the first
// send of the process) a new one is obtained directly, since there is nothing to revoke.
void TNFCEApi::ExecutaEnvio(THTTPConnectionClient& pHolder, const std::string& pDocumento) {
  const bool preparado =
      TokenAtual() ? PreparaRequestComLogoff(pHolder, kCaminhoEnvio) : PreparaRequest(pHolder, kCaminhoEnvio, 0);
  if (!preparado) {
    vLog.Debug(this, "Falha ao Preparar Request no envio NFCE.");
    return;
  }
  TRESTRequest& request = *pHolder.Request();
  request.AddBody(pDocumento, "application/json");
  vLog.Debug(this, "NFC-e enviada: " + OcultaSegredosJson(pDocumento));
  request.SetTimeout(60000);
  request.SetMethod(TRESTRequestMethod::rmPOST);
  request.Execute();
}

bool TNFCEApi::ErroTokenInvalido(const std::string& pTexto) {
  if (pTexto.empty()) return false;
  vLog.Debug(this, "Verificando se é um erro de token inválido.");
  return TErrorResponse::FromJsonString(pTexto)->error() == "invalid_token";
}
