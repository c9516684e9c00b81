
#include "issuerapi/Rest.Cliente.h"

#include <algorithm>

#include <curl/curl.h>

#include "Json.Documento.h"
#include "Json.Segredos.h"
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

struct Corpo {
  std::string texto;
  bool excedeu = false;
};

// Returning less than was given makes libcurl abort the transfer.
std::size_t GuardaCorpo(char* dados, std::size_t tamanho, std::size_t quantidade, void* destino) {
  Corpo& corpo = *static_cast<Corpo*>(destino);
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

std::string CodificaFormulario(const std::string& texto) {
  std::string saida;
  constexpr char hex[] = "0123456789ABCDEF";
  for (const unsigned char c : texto) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
        c == '_' || c == '~') {
      saida += static_cast<char>(c);
    } else {
      saida += '%';
      saida += hex[c >> 4];
      saida += hex[c & 0x0F];
    }
  }
  return saida;
}

// A header value that carries a line break would smuggle further headers into the request.
void ValidaCabecalho(const TRESTRequestParameter& parametro) {
  if (parametro.Name.find_first_of("\r\n:") != std::string::npos ||
      parametro.Value.find_first_of("\r\n") != std::string::npos)
    throw Exception("Cabeçalho HTTP inválido: " + parametro.Name);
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

  std::string formulario;
  std::vector<TRESTRequestParameter> cabecalhos;
  for (const auto* lista : {&vClient->Params(), &vParams}) {
    for (const TRESTRequestParameter& parametro : *lista) {
      if (parametro.Kind == TRESTRequestParameterKind::HttpHeader) {
        ValidaCabecalho(parametro);
        cabecalhos.push_back(parametro);
      } else {
        if (!formulario.empty()) formulario += '&';
        formulario += CodificaFormulario(parametro.Name) + '=' + CodificaFormulario(parametro.Value);
      }
    }
  }
  const bool temFormulario = !formulario.empty() && !vHasBody;
  const std::string& corpo = temFormulario ? formulario : vBody;
  std::string tipoConteudo = vHasBody && !vBodyContentType.empty() ? vBodyContentType : vClient->ContentType();
  if (temFormulario && tipoConteudo.empty()) tipoConteudo = "application/x-www-form-urlencoded";

  curl_slist* bruta = nullptr;
  auto adiciona = [&](const std::string& linha) {
    curl_slist* nova = curl_slist_append(bruta, linha.c_str());
    if (!nova) throw Exception("Falha ao montar os cabeçalhos HTTP");
    bruta = nova;
  };
  std::unique_ptr<curl_slist, LiberaLista> lista;
  try {
    adiciona("Expect:");  // no 100-continue round trip before larger bodies
    if (!tipoConteudo.empty()) adiciona("Content-Type: " + tipoConteudo);
    for (const TRESTRequestParameter& cabecalho : cabecalhos) adiciona(cabecalho.Name + ": " + cabecalho.Value);
  } catch (...) {
    curl_slist_free_all(bruta);
    throw;
  }
  lista.reset(bruta);

  const HandleDaTransferencia handle(conexoes);
  CURL* c = handle.get();

  Corpo resposta;
  std::string razao;
  char erro[CURL_ERROR_SIZE] = {};
  curl_easy_setopt(c, CURLOPT_URL, vClient->BaseURL().c_str());
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(c, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));  // TLS 1.2 or later
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_NOPROXY, "localhost,127.0.0.1,::1");  // the local issuer is never behind a proxy
  curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(vTimeout));
  curl_easy_setopt(c, CURLOPT_HTTPHEADER, lista.get());
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, erro);
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, GuardaCorpo);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &resposta);
  curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, GuardaCabecalho);
  curl_easy_setopt(c, CURLOPT_HEADERDATA, &razao);
  if (vMethod == TRESTRequestMethod::rmPOST) {
    curl_easy_setopt(c, CURLOPT_POST, 1L);
    curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(corpo.size()));
    curl_easy_setopt(c, CURLOPT_POSTFIELDS, corpo.c_str());
  } else {
    curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
  }
  if (const THTTPBasicAuthenticator* autenticador = vClient->Authenticator()) {
    curl_easy_setopt(c, CURLOPT_HTTPAUTH, static_cast<long>(CURLAUTH_BASIC));
    curl_easy_setopt(c, CURLOPT_USERNAME, autenticador->Username().c_str());
    curl_easy_setopt(c, CURLOPT_PASSWORD, autenticador->Password().c_str());
  }
  if (conexoes) {
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, VerificaCancelamento);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, conexoes);
  }

  if (conexoes && conexoes->Observador()) conexoes->Observador()(*this);
  const CURLcode resultado = curl_easy_perform(c);
  if (resposta.excedeu)
    throw Exception("Resposta HTTP maior que o limite de " + std::to_string(kTamanhoMaximoResposta) + " bytes");
  if (resultado == CURLE_ABORTED_BY_CALLBACK) throw Exception(kMensagemCancelada);
  if (resultado != CURLE_OK) throw Exception(erro[0] ? std::string(erro) : std::string(curl_easy_strerror(resultado)));

  long status = 0;
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
  char* tipoResposta = nullptr;
  curl_easy_getinfo(c, CURLINFO_CONTENT_TYPE, &tipoResposta);
  if (tipoResposta && DeclaraWindows1252(tipoResposta)) resposta.texto = Windows1252ToUtf8(resposta.texto);
  vResponse->SetResposta(static_cast<int>(status), razao, std::move(resposta.texto));
  if (status >= 500) throw Exception("Erro HTTP " + std::to_string(status) + ": " + razao);
}

std::string CodificaSegmentoUrl(const std::string& segmento) { return CodificaFormulario(segmento); }
