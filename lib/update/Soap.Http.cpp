#include "Soap.Http.h"

#include <curl/curl.h>

#include <memory>

#include "foundation/Util.Curl.h"
#include "update/WebServiceIntegrador1.h"

namespace {

constexpr long kLimiteConexaoSegundos = 30;
constexpr long kVelocidadeMinima = 1;  // bytes per second
constexpr long kLimiteLentidaoSegundos = 60;

struct LiberaCurl {
  void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};
struct LiberaLista {
  void operator()(curl_slist* lista) const { curl_slist_free_all(lista); }
};

size_t Acumula(char* dados, size_t tamanho, size_t quantos, void* destino) {
  static_cast<std::string*>(destino)->append(dados, tamanho * quantos);
  return tamanho * quantos;
}

TRespostaHttp Executa(const std::string& endereco, const std::string* corpo, const std::vector<std::string>& cabecalhos) {
  const std::unique_ptr<CURL, LiberaCurl> curl(curl_easy_init());
  if (!curl) throw EFalhaServicoVersao("Não foi possível iniciar o cliente HTTP (libcurl)");
  curl_slist* cabeca = nullptr;
  for (const std::string& cabecalho : cabecalhos) {
    curl_slist* nova = curl_slist_append(cabeca, cabecalho.c_str());
    if (!nova) {
      curl_slist_free_all(cabeca);
      throw EFalhaServicoVersao("Sem memória para os cabeçalhos do pedido HTTP");
    }
    cabeca = nova;
  }
  const std::unique_ptr<curl_slist, LiberaLista> lista(cabeca);
  TRespostaHttp resposta;
  char erro[CURL_ERROR_SIZE] = {};
  SocketsFechadosAoExecutar(curl.get());
  curl_easy_setopt(curl.get(), CURLOPT_URL, endereco.c_str());
  curl_easy_setopt(curl.get(), CURLOPT_ERRORBUFFER, erro);
  curl_easy_setopt(curl.get(), CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl.get(), CURLOPT_CONNECTTIMEOUT, kLimiteConexaoSegundos);
  curl_easy_setopt(curl.get(), CURLOPT_LOW_SPEED_LIMIT, kVelocidadeMinima);
  curl_easy_setopt(curl.get(), CURLOPT_LOW_SPEED_TIME, kLimiteLentidaoSegundos);
  curl_easy_setopt(curl.get(), CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl.get(), CURLOPT_NOPROXY, "localhost,127.0.0.1,::1");  // a local server is never behind a proxy
  curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, Acumula);
  curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, &resposta.Corpo);
  curl_easy_setopt(curl.get(), CURLOPT_HTTPHEADER, lista.get());
  if (corpo) {
    curl_easy_setopt(curl.get(), CURLOPT_POSTFIELDS, corpo->data());
    curl_easy_setopt(curl.get(), CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(corpo->size()));
  }
  const CURLcode codigo = curl_easy_perform(curl.get());
  if (codigo != CURLE_OK) {
    throw EFalhaServicoVersao("Não foi possível acessar " + endereco + ": " +
                              (erro[0] != '\0' ? std::string(erro) : curl_easy_strerror(codigo)));
  }
  curl_easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &resposta.Status);
  return resposta;
}

}  // namespace

TRespostaHttp HttpGet(const std::string& endereco) { return Executa(endereco, nullptr, {}); }

TRespostaHttp HttpPost(const std::string& endereco, const std::string& corpo,
                       const std::vector<std::string>& cabecalhos) {
  return Executa(endereco, &corpo, cabecalhos);
}
