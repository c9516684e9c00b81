#include "issuerapi/Rest.Cliente.h"

#include <algorithm>
#include <array>
#include <mutex>

#include <curl/curl.h>
#include <nlohmann/json.hpp>

#include "foundation/Util.Exception.h"

namespace {

void IniciaCurl() {
  static const bool iniciado = [] { return curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; }();
  if (!iniciado) throw Exception("Falha ao iniciar a biblioteca HTTP");
}

struct LiberaCurl {
  void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};
struct LiberaLista {
  void operator()(curl_slist* lista) const { curl_slist_free_all(lista); }
};

std::size_t GuardaCorpo(char* dados, std::size_t tamanho, std::size_t quantidade, void* destino) {
  static_cast<std::string*>(destino)->append(dados, tamanho * quantidade);
  return tamanho * quantidade;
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
    *static_cast<std::string*>(destino) = std::string(resto);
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

struct TConexoesHttp::Estado {
  CURLSH* compartilhamento = nullptr;
  std::array<std::mutex, CURL_LOCK_DATA_LAST> travas;
};

TConexoesHttp::TConexoesHttp() : vEstado(std::make_unique<Estado>()) {
  IniciaCurl();
  vEstado->compartilhamento = curl_share_init();
  if (!vEstado->compartilhamento) throw Exception("Falha ao iniciar a biblioteca HTTP");
  auto trava = [](CURL*, curl_lock_data dado, curl_lock_access, void* estado) {
    static_cast<Estado*>(estado)->travas[dado].lock();
  };
  auto destrava = [](CURL*, curl_lock_data dado, void* estado) { static_cast<Estado*>(estado)->travas[dado].unlock(); };
  curl_share_setopt(vEstado->compartilhamento, CURLSHOPT_LOCKFUNC, +trava);
  curl_share_setopt(vEstado->compartilhamento, CURLSHOPT_UNLOCKFUNC, +destrava);
  curl_share_setopt(vEstado->compartilhamento, CURLSHOPT_USERDATA, vEstado.get());
  curl_share_setopt(vEstado->compartilhamento, CURLSHOPT_SHARE, CURL_LOCK_DATA_CONNECT);
  curl_share_setopt(vEstado->compartilhamento, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
}

TConexoesHttp::~TConexoesHttp() { curl_share_cleanup(vEstado->compartilhamento); }

void* TConexoesHttp::Compartilhamento() const { return vEstado->compartilhamento; }

std::string TRESTResponse::JSONText() const {
  const auto documento = nlohmann::ordered_json::parse(vContent, nullptr, false);
  if (documento.is_discarded()) return "";
  return documento.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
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

  std::unique_ptr<CURL, LiberaCurl> curl(curl_easy_init());
  if (!curl) throw Exception("Falha ao iniciar a biblioteca HTTP");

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

  std::string resposta;
  std::string razao;
  char erro[CURL_ERROR_SIZE] = {};
  CURL* c = curl.get();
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
  if (TConexoesHttp* conexoes = vClient->Conexoes())
    curl_easy_setopt(c, CURLOPT_SHARE, static_cast<CURLSH*>(conexoes->Compartilhamento()));
  else
    curl_easy_setopt(c, CURLOPT_FORBID_REUSE, 1L);

  const CURLcode resultado = curl_easy_perform(c);
  if (resultado != CURLE_OK) throw Exception(erro[0] ? std::string(erro) : std::string(curl_easy_strerror(resultado)));

  long status = 0;
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
  vResponse->SetResposta(static_cast<int>(status), razao, std::move(resposta));
  if (status >= 500) throw Exception("Erro HTTP " + std::to_string(status) + ": " + razao);
}

std::string CodificaSegmentoUrl(const std::string& segmento) { return CodificaFormulario(segmento); }
