/*
 * Checks connectivity by asking the platform whether a network is configured, or by making a real
 * HTTP GET and judging its status code. The web checks all go through StatusDoGet, whose 0 for
 * failure lies outside every accepted range. Each request blocks the caller until it finishes or
 * times out.
 */
#include "foundation/Util.Funcoes.Conectividade.h"

#include <curl/curl.h>
#include <memory>

#include "foundation/Util.Curl.h"
#include "foundation/Util.Implantacao.h"
#include "platform/Platform.Machine.h"

namespace {

constexpr long kLimiteMs = 3000;
constexpr const char* kAgente = "InetURL:/1.0";

struct CurlLimpa {
  void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};
struct ListaLimpa {
  void operator()(curl_slist* lista) const { curl_slist_free_all(lista); }
};

// Must report the full size as handled, since curl aborts the transfer on any other count.
size_t Descarta(char*, size_t tamanho, size_t quantidade, void*) { return tamanho * quantidade; }

// One GET of `pUrl` with the body thrown away: the status code, or 0 when it did not complete.
long StatusDoGet(const std::string& pUrl) {
  // The static runs curl's global setup once, on the first call, and remembers whether it worked.
  static const bool iniciado = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  if (!iniciado || pUrl.empty()) return 0;
  const std::unique_ptr<CURL, CurlLimpa> curl(curl_easy_init());
  if (!curl) return 0;
  // curl keeps only the pointer to this list, so it has to live until the transfer ends.
  const std::unique_ptr<curl_slist, ListaLimpa> cabecalhos(
      curl_slist_append(curl_slist_append(nullptr, "Cache-Control: no-cache"), "Pragma: no-cache"));
  SocketsFechadosAoExecutar(curl.get());
  curl_easy_setopt(curl.get(), CURLOPT_URL, pUrl.c_str());
  curl_easy_setopt(curl.get(), CURLOPT_PROTOCOLS_STR, "http,https");
  // Redirects are held to the same protocols as the first URL. The status returned is that of the
  // last answer, and a sixth redirect fails the request, giving 0.
  curl_easy_setopt(curl.get(), CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl.get(), CURLOPT_USERAGENT, kAgente);
  curl_easy_setopt(curl.get(), CURLOPT_HTTPHEADER, cabecalhos.get());
  curl_easy_setopt(curl.get(), CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(curl.get(), CURLOPT_MAXREDIRS, 5L);
  curl_easy_setopt(curl.get(), CURLOPT_CONNECTTIMEOUT_MS, kLimiteMs);
  // A read that stalls for 3 s ends the request, however long the whole answer takes.
  curl_easy_setopt(curl.get(), CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(curl.get(), CURLOPT_LOW_SPEED_TIME, kLimiteMs / 1000);
  // Keeps curl from using signals for timeouts, which matters in a program with several threads.
  curl_easy_setopt(curl.get(), CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, Descarta);
  if (curl_easy_perform(curl.get()) != CURLE_OK) return 0;
  long status = 0;
  curl_easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &status);
  return status;
}

}  // namespace

bool TFuncoesConectividade::VerificaRedeConfigurada() const { return platform::NetworkConfigured(); }

bool TFuncoesConectividade::VerificaConexaoInternet() const {
  return VerificaConexaoInternet(TImplantacao::get().MONITOR.SiteInternet);
}

// Any status from 200 to 399 counts as connected.
bool TFuncoesConectividade::VerificaConexaoInternet(const std::string& pSite) const {
  const long status = StatusDoGet(pSite);
  return status >= 200 && status < 400;
}

// Stricter than VerificaConexaoInternet: only exactly 200 or 300 pass, so a 204 fails here.
bool TFuncoesConectividade::VerificaConectividade(const std::string& pUrl) const {
  const long status = StatusDoGet(pUrl);
  return status == 200 || status == 300;
}
