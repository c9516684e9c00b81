
/*
 * Runs one HTTP request and stores its outcome. Execute clears the response, builds the body, sets
 * the transfer's options, notifies the observer if there is one, and hands the result to
 * GuardaResposta, which fills the response or throws. Connections are optional: without them there
 * is no cancellation, observer or connection check. Client and response must be set before Execute
 * is called.
 */
#include "issuerapi/Rest.Cliente.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "Json.Documento.h"
#include "Json.Segredos.h"
#include "Rest.Cliente.Pedido.h"
#include "foundation/Util.Exception.h"
#include "foundation/Util.Utf8.h"
#include "net/Net.Destino.h"
#include "net/Net.Transferencia.h"
#include "platform/Platform.Ascii.h"

namespace {

// Whether a Content-Type names one of the Western single-byte code pages.
bool DeclaraWindows1252(std::string_view tipo) {
  const std::string maiusculo = platform::AsciiUpper(tipo);
  const std::size_t pos = maiusculo.find("CHARSET=");
  if (pos == std::string::npos) return false;
  // The views point into maiusculo, so it must stay a named variable. For text/html;
  // charset="iso-8859-1" the 8 characters of CHARSET= are skipped and the quotes trimmed, leaving
  // ISO-8859-1.
  std::string_view nome = std::string_view(maiusculo).substr(pos + 8);
  nome = nome.substr(0, nome.find(';'));
  while (!nome.empty() && (nome.back() == ' ' || nome.back() == '"')) nome.remove_suffix(1);
  while (!nome.empty() && (nome.front() == ' ' || nome.front() == '"')) nome.remove_prefix(1);
  for (const std::string_view conhecido : {"ISO-8859-1", "ISO8859-1", "ISO_8859-1", "LATIN1", "WINDOWS-1252", "CP1252"})
    if (nome == conhecido) return true;
  return false;
}

// Every option of one transfer; what they point to outlives it.
void DefineOpcoes(TTransferenciaHttp& pTransferencia, const TRESTRequest& pPedido, const TCorpoPedido& pCorpo,
                  TConexoesHttp* pConexoes) {
  pTransferencia.DefineEndereco(pPedido.Client()->BaseURL());
  pTransferencia.DefineTls12(false);
  pTransferencia.SemProxyPara("localhost,127.0.0.1,::1");  // the local issuer is never behind a proxy
  pTransferencia.DefineLimites({.Total = std::chrono::milliseconds(pPedido.Timeout()),
                                .TamanhoMaximoCorpo = TRESTRequest::kTamanhoMaximoResposta});
  pTransferencia.DefineCabecalhos(LinhasDeCabecalho(*pPedido.Client(), pPedido, pCorpo.TipoConteudo));
  // Only a POST passes the body text on; the headers above carry its content type for any method.
  if (pPedido.Method() == TRESTRequestMethod::rmPOST) pTransferencia.DefinePost(pCorpo.Texto);
  if (const THTTPBasicAuthenticator* autenticador = pPedido.Client()->Authenticator())
    pTransferencia.DefineAutenticacaoBasica(autenticador->Username(), autenticador->Password());
  if (pConexoes) pTransferencia.CancelaCom(pConexoes->SinalCancelamento());
  if (pConexoes && pConexoes->VerificacaoDaConexao())
    pTransferencia.VerificaConexaoCom(pConexoes->VerificacaoDaConexao());
}

// The end of a transfer as the response, or as the error it ended with.
void GuardaResposta(TResultadoTransferencia pResultado, std::string pCorpo, TRESTResponse& pResposta) {
  // All endings except Concluida throw before the response is filled, so it keeps the status 0
  // that Execute gave it.
  switch (pResultado.Fim) {
    case TFimTransferencia::ExcedeuLimite:
      throw Exception("Resposta HTTP maior que o limite de " + std::to_string(TRESTRequest::kTamanhoMaximoResposta) +
                      " bytes");
    case TFimTransferencia::Cancelada:
      throw Exception(TRESTRequest::kMensagemCancelada);
    case TFimTransferencia::ConexaoRecusada:
      throw EConexaoRecusada(pResultado.Erro);
    case TFimTransferencia::Concluida:
      break;
    default:
      throw Exception(pResultado.Erro);
  }
  if (DeclaraWindows1252(pResultado.TipoConteudo)) pCorpo = Windows1252ToUtf8(pCorpo);
  const std::string razao = TextoRecebidoParaLog(pResultado.Razao);
  pResposta.SetResposta(static_cast<int>(pResultado.Status), razao, std::move(pCorpo));
  // The response is stored first, so after a 5xx exception the caller can still read status and
  // body. A 404 does not throw.
  if (pResultado.Status >= 500) throw Exception("Erro HTTP " + std::to_string(pResultado.Status) + ": " + razao);
}

}  // namespace

std::string TRESTResponse::JSONText() const {
  const TDocumentoJson documento = LeDocumentoJson(vContent);
  // Content that is not valid JSON gives an empty string, not an exception.
  if (documento.is_discarded()) return "";
  // Indents by two spaces and keeps non-ASCII characters; invalid UTF-8 is replaced, where the
  // default handler would throw.
  return documento.dump(2, ' ', false, TDocumentoJson::error_handler_t::replace);
}

void TRESTResponse::SetResposta(int statusCode, std::string statusText, std::string content) {
  vStatusCode = statusCode;
  vStatusText = std::move(statusText);
  vContent = std::move(content);
}

void TRESTRequest::AddParameter(std::string name, std::string value, TRESTRequestParameterKind kind) {
  vParams.push_back({std::move(name), std::move(value), kind});
}

// Parameters are kept, so form fields can serve as the body again.
void TRESTRequest::ClearBody() {
  vBody.clear();
  vBodyContentType.clear();
  vHasBody = false;
}

// Replaces any earlier body. The flag is what marks an empty text as a body.
void TRESTRequest::AddBody(std::string body, std::string contentType) {
  vBody = std::move(body);
  vBodyContentType = std::move(contentType);
  vHasBody = true;
}

void TRESTRequest::Execute() {
  if (!vClient || !vResponse) throw Exception("Requisição HTTP sem cliente ou sem resposta");
  // Clearing first keeps an earlier answer from being taken for this one when the call fails.
  vResponse->SetResposta(0, "", "");
  TConexoesHttp* conexoes = vClient->Conexoes();
  if (conexoes && conexoes->Cancelada()) throw Exception(kMensagemCancelada);

  // Must live until Executa returns, because the transfer's options may point into it.
  const TCorpoPedido corpo = MontaCorpo(*vClient, *this);
  TTransferenciaHttp transferencia(conexoes ? conexoes->Conjunto() : nullptr);
  DefineOpcoes(transferencia, *this, corpo, conexoes);

  if (conexoes && conexoes->Observador()) conexoes->Observador()(*this);
  TCorpoEmMemoria recebido;
  const TResultadoTransferencia resultado = transferencia.Executa(recebido);
  GuardaResposta(resultado, std::move(recebido.Texto()), *vResponse);
}

std::string CodificaSegmentoUrl(const std::string& segmento) { return CodificaFormulario(segmento); }
