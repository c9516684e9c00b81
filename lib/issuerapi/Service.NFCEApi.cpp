/*
 * Keeps the token and the shared state of the issuer client, and prepares requests that carry the
 * token. PreparaRequest takes a snapshot of the token, has TokenValido check it by age and with
 * the issuer, and calls GeraToken and tries again when it does not hold. Threads share the token,
 * base address and last failures under vEstadoMutex, which is held for short copies and updates
 * and not during an exchange with the issuer. That matters because VerificaConexao, called for
 * connections during an exchange, takes the same mutex.
 */
#include "issuerapi/Service.NFCEApi.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "Json.Leitor.h"
#include "Json.Segredos.h"
#include "Service.NFCEApi.Destino.h"
#include "foundation/Util.LogArquivo.h"

namespace {

constexpr int kTempoLimiteToken = 5000;
constexpr int kTempoLimiteAposToken = 30000;
constexpr int kUltimaTentativa = 7;

// The token endpoints wait 5000 ms; the request is left with 30000 ms afterwards, whatever
// the outcome.
void ExecutaNoEndpointDeToken(TRESTRequest& pRequest) {
  pRequest.SetTimeout(kTempoLimiteToken);
  try {
    pRequest.Execute();
  } catch (...) {
    // The wait is put back on the error path too, then the original exception continues unchanged.
    pRequest.SetTimeout(kTempoLimiteAposToken);
    throw;
  }
  pRequest.SetTimeout(kTempoLimiteAposToken);
}

// Points the holder at `pUrl` for a new request, with nothing of an earlier one left behind.
TRESTRequest& PreparaPara(THTTPConnectionClient& pHolder, const std::string& pUrl,
                          THTTPBasicAuthenticator* pAutenticador, const char* pTipoConteudo) {
  TRESTClient& client = *pHolder.Client();
  client.SetBaseURL(pUrl);
  // Null for requests with a bearer token, which set the Authorization header themselves; the
  // token endpoints pass the holder's basic authenticator.
  client.SetAuthenticator(pAutenticador);
  client.SetContentType(pTipoConteudo);
  client.Params().clear();
  TRESTRequest& request = *pHolder.Request();
  request.Params().clear();
  request.ClearBody();
  return request;
}

// Text for the log: it gives the date and lifetime of the token but not the access token itself.
std::string DescreveToken(const TToken& pToken) {
  return FormatDateTime("ddddd", DateOf(pToken.DT_Consulta())) +
         " Token expires_in: " + std::to_string(pToken.expires_in());
}

// Covers the space and the control characters below it, such as tab and line ends. The unsigned
// type matters: as signed values, UTF-8 bytes above 127 would be negative and count as blank.
bool Branco(unsigned char c) { return c <= ' '; }

// True for an empty text as well, which TrataErroAPI relies on to skip an answer without a body.
bool SoBrancos(const std::string& pTexto) { return std::all_of(pTexto.begin(), pTexto.end(), Branco); }

// The answer of "/oauth/validToken" as JSON text; a plain-text answer ("True") is taken as it
// stands, trimmed, so that its letter case does not matter.
std::string TextoDaValidade(const TRESTResponse& pResposta) {
  std::string texto = pResposta.JSONText();
  if (!texto.empty()) return texto;
  texto = pResposta.Content();
  const auto inicio = std::find_if_not(texto.begin(), texto.end(), Branco);
  const auto fim = std::find_if_not(texto.rbegin(), texto.rend(), Branco).base();
  // " True\r\n" gives "True". In a text of blanks only, inicio is the end and fim the beginning,
  // so the comparison fails and the result is empty.
  return inicio < fim ? std::string(inicio, fim) : std::string();
}

}  // namespace

// ---- THTTPConnectionClient ----

THTTPConnectionClient::THTTPConnectionClient(std::string pClienteOAuth, std::string pSegredoOAuth,
                                             TConexoesHttp* conexoes)
    : vClienteOAuth(std::move(pClienteOAuth)), vSegredoOAuth(std::move(pSegredoOAuth)), vConexoes(conexoes) {
  CriaObjetos();
}

THTTPConnectionClient::~THTTPConnectionClient() { LiberaObjetos(); }

void THTTPConnectionClient::CriaObjetos() {
  vClient = std::make_unique<TRESTClient>();
  // The connections are borrowed, not owned: they must outlive the holder, and they survive each
  // rebuild of its objects.
  vClient->SetConexoes(vConexoes);
  vRequest = std::make_unique<TRESTRequest>();
  vResponse = std::make_unique<TRESTResponse>();
  vAuth = std::make_unique<THTTPBasicAuthenticator>(vClienteOAuth, vSegredoOAuth);
  // The request keeps plain pointers to its siblings, so the objects are created and replaced
  // together.
  vRequest->SetClient(vClient.get());
  vRequest->SetResponse(vResponse.get());
  vRequest->SetMethod(TRESTRequestMethod::rmPOST);
  vRequest->SetTimeout(TRESTRequest::kTimeoutPadrao);
}

void THTTPConnectionClient::LiberaObjetos() {
  vClient.reset();
  vRequest.reset();
  vResponse.reset();
  vAuth.reset();
}

// References taken earlier from Client(), Request(), Response() or Auth() are invalid after this
// call and must be fetched again.
void THTTPConnectionClient::LimpaObjetos() {
  LiberaObjetos();
  CriaObjetos();
}

// ---- TNFCEApi: instance and shared state ----

TNFCEApi::TNFCEApi(TImplantacao::Api pCredenciais, Clock& pRelogio, TLogArquivo& pLog, bool reutilizaConexoes,
                   platform::TrustedUsers pDonosConfiaveis)
    : vCredenciais(std::move(pCredenciais)),
      vDonosConfiaveis(std::move(pDonosConfiaveis)),
      vRelogio(pRelogio),
      vLog(pLog),
      vConexoes(std::make_unique<TConexoesHttp>(reutilizaConexoes)) {
  // The callback keeps the address of this object, so the client must stay where it was built. A
  // text returned by it is the reason for refusing the connection.
  vConexoes->SetVerificacaoDaConexao(
      [this](const platform::TcpConnectionEnds& pPontas) { return VerificaConexao(pPontas); });
}

TNFCEApi::~TNFCEApi() = default;

std::string TNFCEApi::UrlBase() const {
  // The copy that is returned is made while the lock is still held.
  std::lock_guard lock(vEstadoMutex);
  return vUrlBase;
}

void TNFCEApi::SetUrlBase(const std::string& pUrlBase) {
  std::lock_guard lock(vEstadoMutex);
  vUrlBase = pUrlBase;
}

std::string TNFCEApi::MsgErro() const {
  std::lock_guard lock(vEstadoMutex);
  return vMsgErro;
}

TNFCEApi::TUltimaFalhaCredenciais TNFCEApi::FalhaCredenciais() const {
  std::lock_guard lock(vEstadoMutex);
  return vFalhaCredenciais;
}

void TNFCEApi::SetFalhaCredenciais(TFalhaCredenciais pFalha, std::string pMotivo) const {
  std::lock_guard lock(vEstadoMutex);
  // State and reason are replaced together, so a reader does not see one failure with the reason
  // of another.
  vFalhaCredenciais = {pFalha, std::move(pMotivo)};
}

void TNFCEApi::CancelaTransferencias() { vConexoes->Cancela(); }

// The caller shares ownership of a constant token, which stays usable even if another thread
// replaces or removes vToken meanwhile.
std::shared_ptr<const TToken> TNFCEApi::TokenAtual() const {
  std::lock_guard lock(vEstadoMutex);
  return vToken;
}

// Holders made here share vConexoes, and with it the check of the far end and
// CancelaTransferencias.
std::unique_ptr<THTTPConnectionClient> TNFCEApi::NovoHolder() {
  return std::make_unique<THTTPConnectionClient>(vCredenciais.Cliente, vCredenciais.Segredo, vConexoes.get());
}

// ---- Token ----

bool TNFCEApi::PreparaRequest(THTTPConnectionClient& pHolder, const std::string& pPath, int pTentativa) {
  const std::string urlBase = UrlBase();
  if (urlBase.empty()) {
    vLog.Erro(this, "URL, usuário ou senha da API não informada.");
    return false;
  }
  pHolder.LimpaObjetos();
  // The token checked is the token sent, whatever other threads do meanwhile.
  const std::shared_ptr<const TToken> token = TokenAtual();
  // With no token at first, attempt 0 obtains one and attempt 1 has it checked by the issuer
  // before it is used. A first operation therefore makes two token exchanges before its own
  // request.
  if (TokenValido(token)) {
    pHolder.LimpaObjetos();
    TRESTRequest& request = PreparaPara(pHolder, urlBase + pPath, nullptr, "application/json");
    vLog.Debug(this, "Consultando método: " + urlBase + pPath);
    // Added after PreparaPara, which empties the parameters.
    request.AddParameter("Authorization", "Bearer " + token->access_token(), TRESTRequestParameterKind::HttpHeader);
    return true;
  }
  std::string textoToken;
  GeraToken(pHolder, vCredenciais.Usuario, vCredenciais.Senha, textoToken);
  vLog.Debug(this, "Token carregado.");
  // Attempts count from 0 to 7, so an issuer that keeps answering with a refusal gets at most
  // eight token requests before this returns false. An exception from GeraToken ends the attempts
  // at once.
  if (pTentativa >= kUltimaTentativa) return false;
  return PreparaRequest(pHolder, pPath, pTentativa + 1);
}

bool TNFCEApi::TokenValido(const std::shared_ptr<const TToken>& pToken) {
  if (!pToken) return false;
  // Widened before the multiplication: 2592000 s (30 days) give 2592000000 ms, more than a 32-bit
  // int can hold.
  const std::int64_t vidaMs = static_cast<std::int64_t>(pToken->expires_in()) * 1000;
  // Whole milliseconds, so that the instant of expiry itself still counts as valid.
  const std::int64_t decorridoMs = std::llround((vRelogio.Now() - pToken->DT_Consulta()) * MSecsPerDay);
  if (decorridoMs > vidaMs) return false;

  // A separate holder keeps this exchange out of the one being prepared by the caller.
  const auto holder = NovoHolder();
  EnviaToken(*holder, "/oauth/validToken", *pToken);
  const TRESTResponse& resposta = *holder->Response();
  if (resposta.StatusCode() == 200) {
    // A 200 clears the last failure even if the body then says that the token is not valid.
    SetFalhaCredenciais(TFalhaCredenciais::Nenhuma);
    return TextoParaBooleano(TextoDaValidade(resposta));
  }
  LogaFalhaToken(resposta);
  return false;
}

void TNFCEApi::GeraToken(THTTPConnectionClient& pHolder, const std::string& pUsuario, const std::string& pSenha,
                         std::string& pToken) {
  // Emptied first, so that the caller finds no old token in it after a failure.
  pToken.clear();
  SetFalhaCredenciais(TFalhaCredenciais::Nenhuma);  // a silent issuer leaves no old reason behind
  TRESTRequest& request =
      PreparaPara(pHolder, UrlBase() + "/oauth/token", pHolder.Auth(), "application/x-www-form-urlencoded");
  request.AddParameter("client", vCredenciais.Cliente);
  request.AddParameter("username", pUsuario);
  request.AddParameter("password", pSenha);
  request.AddParameter("grant_type", "password");
  request.SetMethod(TRESTRequestMethod::rmPOST);
  // The reset above has to come before this call, during which VerificaConexao may record an
  // untrusted destination.
  ExecutaNoEndpointDeToken(request);

  const TRESTResponse& resposta = *pHolder.Response();
  if (resposta.StatusCode() != 200) {
    // Only 400 and 401 are recorded as refused credentials; after a 500, for example, the failure
    // stays Nenhuma and just the log tells of it.
    if (resposta.StatusCode() == 400 || resposta.StatusCode() == 401) SetFalhaCredenciais(TFalhaCredenciais::Recusadas);
    LogaFalhaToken(resposta);
    return;
  }
  SetFalhaCredenciais(TFalhaCredenciais::Nenhuma);
  std::unique_ptr<TToken> novo = TToken::FromJsonString(resposta.JSONText());
  // The age of the token is counted from this moment on the local clock. It must be set before the
  // token is published, as it is constant from then on.
  novo->SetDT_Consulta(vRelogio.Now());
  pToken = novo->access_token();
  std::shared_ptr<const TToken> publicado(std::move(novo));
  // Locked only for the exchange of the pointer. If reading the answer raised above, the previous
  // token is still in place.
  std::lock_guard lock(vEstadoMutex);
  vToken = std::move(publicado);
}

bool TNFCEApi::Logoff() {
  const std::shared_ptr<const TToken> token = TokenAtual();
  // Having no token counts as a failure here, so PreparaRequestComLogoff also fails without one;
  // ExecutaEnvio tests for that first.
  if (!token) return false;
  vLog.Debug(this, "Logoff. DT_Consulta Token: " + DescreveToken(*token));

  const auto holder = NovoHolder();
  EnviaToken(*holder, "/oauth/logoff", *token);
  const TRESTResponse& resposta = *holder->Response();
  // When the issuer does not confirm, vToken is kept.
  if (resposta.StatusCode() != 200) {
    LogaFalhaToken(resposta);
    return false;
  }
  // A token obtained by another thread meanwhile was not revoked and stays.
  std::lock_guard lock(vEstadoMutex);
  if (vToken == token) vToken.reset();
  return true;
}

bool TNFCEApi::PreparaRequestComLogoff(THTTPConnectionClient& pHolder, const std::string& pPath) {
  try {
    vLog.Debug(this, "Limpando o Token");
    if (!Logoff()) return false;
    vLog.Debug(this, "Gerando novo Token");
    // With the old token gone, PreparaRequest obtains a new one, unless another thread has already
    // published its own.
    if (!PreparaRequest(pHolder, pPath, 0)) return false;
    if (const auto token = TokenAtual()) vLog.Debug(this, "DT_Consulta novo Token: " + DescreveToken(*token));
    return true;
  } catch (const std::exception& e) {
    vLog.Erro(this, std::string("PreparaRequest com Logoff. Motivo:\r\n") + e.what());
    // The mark tells the caller in which phase it failed: "timeout" becomes "[LOGOFF]timeout".
    throw Exception(std::string("[LOGOFF]") + e.what());
  }
}

void TNFCEApi::EnviaToken(THTTPConnectionClient& pHolder, const std::string& pPath, const TToken& pToken) {
  TRESTRequest& request = PreparaPara(pHolder, UrlBase() + pPath, pHolder.Auth(), "application/json");
  // The whole token object travels as the JSON body; the basic authenticator identifies the
  // client.
  request.AddBody(pToken.ToJsonString(), "application/json");
  request.SetMethod(TRESTRequestMethod::rmPOST);
  try {
    ExecutaNoEndpointDeToken(request);
  } catch (const EConexaoRecusada&) {
    throw;  // already logged by the check, and told apart by the operations
  } catch (const std::exception& e) {
    throw Exception(e.what());
  }
}

std::optional<std::string> TNFCEApi::VerificaConexao(const platform::TcpConnectionEnds& pPontas) {
  // The owners are looked up before the lock is taken, so other threads do not wait for the
  // system's reply.
  std::optional<std::string> recusa = RecusaDasCredenciais(pPontas, vDonosConfiaveis);
  {
    std::lock_guard lock(vEstadoMutex);
    // An accepted connection stores an empty text. Refusals A, A, accepted, A are thus logged at
    // the first and at the last A.
    const std::string anterior = std::exchange(vUltimaRecusa, recusa.value_or(""));
    if (!recusa) return recusa;
    // Recorded for repeated refusals too, since GeraToken clears the failure before each request.
    vFalhaCredenciais = {TFalhaCredenciais::DestinoNaoConfiavel, *recusa};
    if (*recusa == anterior) return recusa;
  }
  // Logged after the lock is released; the text is a local copy.
  vLog.Erro(this, *recusa);
  return recusa;
}

void TNFCEApi::LogaFalhaToken(const TRESTResponse& pResposta) {
  vLog.Erro(this,
            "Token não carregado. Código HTTP:" + std::to_string(pResposta.StatusCode()) + pResposta.StatusText());
}

// ---- Error answers ----

std::optional<std::string> TNFCEApi::TrataErroAPI(const std::string& pTexto) {
  vLog.Debug(this, "Tratando falha na leitura do Json:\r\n" + TextoRecebidoParaLog(pTexto, true));
  if (SoBrancos(pTexto)) return std::nullopt;
  try {
    const std::unique_ptr<TErrorResponse> erro = TErrorResponse::FromJsonString(pTexto);
    std::lock_guard lock(vEstadoMutex);
    // Kept until another error body is read, so MsgErro can still return it after later operations
    // have succeeded.
    vMsgErro = TextoRecebidoParaLog(erro->error());
    return vMsgErro;
  } catch (const std::exception& e) {
    vLog.Erro(this, std::string("Falha no tratamento de erros API: Motivo:\r\n") + e.what());
    return std::nullopt;
  }
}
