
#include "issuerapi/Rest.Cliente.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <curl/curl.h>

#include "Json.Documento.h"
#include "Json.Segredos.h"
#include "Rest.Cliente.Pedido.h"
#include "foundation/Util.Curl.h"
#include "foundation/Util.Exception.h"
#include "foundation/Util.Utf8.h"
#include "platform/Platform.Ascii.h"

namespace {

void IniciaCurl() {
  static const bool iniciado = [] { return curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; }();
  if (!iniciado) throw Exception("Falha ao iniciar a biblioteca HTTP");
}

struct LiberaLista {
  void operator()(curl_slist* lista) const { curl_slist_free_all(lista); }
};

struct CorpoRecebido {
  std::string texto;
  bool excedeu = false;
};

// Returning less than was given makes libcurl abort the transfer.
std::size_t GuardaCorpo(char* dados, std::size_t tamanho, std::size_t quantidade, void* destino) {
  CorpoRecebido& corpo = *static_cast<CorpoRecebido*>(destino);
  const std::size_t bytes = tamanho * quantidade;
  if (corpo.texto.size() + bytes > TRESTRequest::kTamanhoMaximoResposta) {
    corpo.excedeu = true;
    return 0;
  }
  corpo.texto.append(dados, bytes);
  return bytes;
}

// Called by libcurl at least once a second while a transfer runs; non-zero aborts it.
int VerificaCancelamento(void* conexoes, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  return static_cast<const TConexoesHttp*>(conexoes)->Cancelada() ? 1 : 0;
}

// A handle for one transfer: borrowed from the client's idle ones when it keeps connections, else
// one of its own that closes its connection.
class HandleDaTransferencia {
 public:
  explicit HandleDaTransferencia(TConexoesHttp* pConexoes)
      : vConexoes(pConexoes && pConexoes->Reutiliza() ? pConexoes : nullptr),
        vHandle(vConexoes ? static_cast<CURL*>(vConexoes->EmprestaHandle()) : nullptr) {
    if (vHandle)
      curl_easy_reset(vHandle);  // options only: open connections stay
    else
      vHandle = curl_easy_init();
    if (!vHandle) throw Exception("Falha ao iniciar a biblioteca HTTP");
    SocketsFechadosAoExecutar(vHandle);
    if (!vConexoes) curl_easy_setopt(vHandle, CURLOPT_FORBID_REUSE, 1L);
  }
  ~HandleDaTransferencia() {
    if (vConexoes)
      vConexoes->DevolveHandle(vHandle);
    else
      curl_easy_cleanup(vHandle);
  }
  HandleDaTransferencia(const HandleDaTransferencia&) = delete;
  HandleDaTransferencia& operator=(const HandleDaTransferencia&) = delete;

  CURL* get() const { return vHandle; }

 private:
  TConexoesHttp* vConexoes;
  CURL* vHandle;
};

constexpr std::size_t kMaximoHandlesOciosos = 8;

// Whether a Content-Type names one of the Western single-byte code pages.
bool DeclaraWindows1252(std::string_view tipo) {
  const std::string maiusculo = platform::AsciiUpper(tipo);
  const std::size_t pos = maiusculo.find("CHARSET=");
  if (pos == std::string::npos) return false;
  std::string_view nome = std::string_view(maiusculo).substr(pos + 8);
  nome = nome.substr(0, nome.find(';'));
  while (!nome.empty() && (nome.back() == ' ' || nome.back() == '"')) nome.remove_suffix(1);
  while (!nome.empty() && (nome.front() == ' ' || nome.front() == '"')) nome.remove_prefix(1);
  for (const std::string_view conhecido : {"ISO-8859-1", "ISO8859-1", "ISO_8859-1", "LATIN1", "WINDOWS-1252", "CP1252"})
    if (nome == conhecido) return true;
  return false;
}

// Keeps the reason phrase of the last status line (an interim 100 Continue is followed by the real one).
std::size_t GuardaCabecalho(char* dados, std::size_t tamanho, std::size_t quantidade, void* destino) {
  const std::string_view linha(dados, tamanho * quantidade);
  if (linha.starts_with("HTTP/")) {
    std::string_view resto = linha.substr(std::min(linha.find(' '), linha.size()));
    resto.remove_prefix(std::min(resto.find_first_not_of(' '), resto.size()));
    resto.remove_prefix(std::min(resto.find(' '), resto.size()));
    resto.remove_prefix(std::min(resto.find_first_not_of(' '), resto.size()));
    while (!resto.empty() && (resto.back() == '\r' || resto.back() == '\n')) resto.remove_suffix(1);
    *static_cast<std::string*>(destino) = TextoRecebidoParaLog(resto);
  }
  return tamanho * quantidade;
}

using ListaCurl = std::unique_ptr<curl_slist, LiberaLista>;

// The header lines as libcurl takes them.
ListaCurl ListaDeCabecalhos(const std::vector<std::string>& pLinhas) {
  ListaCurl lista;
  for (const std::string& linha : pLinhas) {
    curl_slist* nova = curl_slist_append(lista.get(), linha.c_str());
    if (!nova) throw Exception("Falha ao montar os cabeçalhos HTTP");
    (void)lista.release();  // the same list, one line longer
    lista.reset(nova);
  }
  return lista;
}

// Where libcurl puts what comes back; it stays in place while the transfer runs.
struct TRecepcao {
  CorpoRecebido corpo;
  std::string razao;
  char erro[CURL_ERROR_SIZE] = {};
};

void DefineEnvio(CURL* c, const TRESTRequest& pPedido, curl_slist* pCabecalhos) {
  curl_easy_setopt(c, CURLOPT_URL, pPedido.Client()->BaseURL().c_str());
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(c, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));  // TLS 1.2 or later
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_NOPROXY, "localhost,127.0.0.1,::1");  // the local issuer is never behind a proxy
  curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(pPedido.Timeout()));
  curl_easy_setopt(c, CURLOPT_HTTPHEADER, pCabecalhos);
}

void DefineRecepcao(CURL* c, TRecepcao& pRecepcao) {
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, pRecepcao.erro);
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, GuardaCorpo);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &pRecepcao.corpo);
  curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, GuardaCabecalho);
  curl_easy_setopt(c, CURLOPT_HEADERDATA, &pRecepcao.razao);
}

// libcurl sends the body from where it is, without a copy.
void DefineMetodo(CURL* c, TRESTRequestMethod pMetodo, const std::string& pCorpo) {
  if (pMetodo == TRESTRequestMethod::rmPOST) {
    curl_easy_setopt(c, CURLOPT_POST, 1L);
    curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(pCorpo.size()));
    curl_easy_setopt(c, CURLOPT_POSTFIELDS, pCorpo.c_str());
  } else {
    curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
  }
}

void DefineAutenticacao(CURL* c, const THTTPBasicAuthenticator* pAutenticador) {
  if (!pAutenticador) return;
  curl_easy_setopt(c, CURLOPT_HTTPAUTH, static_cast<long>(CURLAUTH_BASIC));
  curl_easy_setopt(c, CURLOPT_USERNAME, pAutenticador->Username().c_str());
  curl_easy_setopt(c, CURLOPT_PASSWORD, pAutenticador->Password().c_str());
}

void DefineCancelamento(CURL* c, const TConexoesHttp* pConexoes) {
  if (!pConexoes) return;
  curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, VerificaCancelamento);
  curl_easy_setopt(c, CURLOPT_XFERINFODATA, pConexoes);
}

// Every option of one transfer; what they point to outlives it.
void DefineOpcoes(CURL* c, const TRESTRequest& pPedido, const TCorpoPedido& pCorpo, curl_slist* pCabecalhos,
                  TRecepcao& pRecepcao) {
  DefineEnvio(c, pPedido, pCabecalhos);
  DefineRecepcao(c, pRecepcao);
  DefineMetodo(c, pPedido.Method(), pCorpo.Texto);
  DefineAutenticacao(c, pPedido.Client()->Authenticator());
  DefineCancelamento(c, pPedido.Client()->Conexoes());
}

// The end of a transfer as the response, or as the error it ended with.
void GuardaResposta(CURL* c, CURLcode pResultado, TRecepcao& pRecepcao, TRESTResponse& pResposta) {
  if (pRecepcao.corpo.excedeu)
    throw Exception("Resposta HTTP maior que o limite de " + std::to_string(TRESTRequest::kTamanhoMaximoResposta) +
                    " bytes");
  if (pResultado == CURLE_ABORTED_BY_CALLBACK) throw Exception(TRESTRequest::kMensagemCancelada);
  if (pResultado != CURLE_OK)
    throw Exception(pRecepcao.erro[0] ? std::string(pRecepcao.erro) : std::string(curl_easy_strerror(pResultado)));

  long status = 0;
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
  char* tipoResposta = nullptr;
  curl_easy_getinfo(c, CURLINFO_CONTENT_TYPE, &tipoResposta);
  if (tipoResposta && DeclaraWindows1252(tipoResposta))
    pRecepcao.corpo.texto = Windows1252ToUtf8(pRecepcao.corpo.texto);
  pResposta.SetResposta(static_cast<int>(status), pRecepcao.razao, std::move(pRecepcao.corpo.texto));
  if (status >= 500) throw Exception("Erro HTTP " + std::to_string(status) + ": " + pRecepcao.razao);
}

}  // namespace

TConexoesHttp::~TConexoesHttp() {
  for (void* handle : vOciosos) curl_easy_cleanup(static_cast<CURL*>(handle));
}

void* TConexoesHttp::EmprestaHandle() {
  std::lock_guard lock(vMutex);
  if (vOciosos.empty()) return nullptr;
  void* handle = vOciosos.back();
  vOciosos.pop_back();
  return handle;
}

void TConexoesHttp::DevolveHandle(void* pHandle) {
  {
    std::lock_guard lock(vMutex);
    if (vOciosos.size() < kMaximoHandlesOciosos) {
      vOciosos.push_back(pHandle);
      return;
    }
  }
  curl_easy_cleanup(static_cast<CURL*>(pHandle));
}

std::string TRESTResponse::JSONText() const {
  const TDocumentoJson documento = LeDocumentoJson(vContent);
  if (documento.is_discarded()) return "";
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

void TRESTRequest::ClearBody() {
  vBody.clear();
  vBodyContentType.clear();
  vHasBody = false;
}

void TRESTRequest::AddBody(std::string body, std::string contentType) {
  vBody = std::move(body);
  vBodyContentType = std::move(contentType);
  vHasBody = true;
}

void TRESTRequest::Execute() {
  if (!vClient || !vResponse) throw Exception("Requisição HTTP sem cliente ou sem resposta");
  IniciaCurl();
  vResponse->SetResposta(0, "", "");
  TConexoesHttp* conexoes = vClient->Conexoes();
  if (conexoes && conexoes->Cancelada()) throw Exception(kMensagemCancelada);

  const TCorpoPedido corpo = MontaCorpo(*vClient, *this);
  const ListaCurl cabecalhos = ListaDeCabecalhos(LinhasDeCabecalho(*vClient, *this, corpo.TipoConteudo));
  const HandleDaTransferencia handle(conexoes);
  TRecepcao recepcao;
  DefineOpcoes(handle.get(), *this, corpo, cabecalhos.get(), recepcao);

  if (conexoes && conexoes->Observador()) conexoes->Observador()(*this);
  const CURLcode resultado = curl_easy_perform(handle.get());
  GuardaResposta(handle.get(), resultado, recepcao, *vResponse);
}

std::string CodificaSegmentoUrl(const std::string& segmento) { return CodificaFormulario(segmento); }
