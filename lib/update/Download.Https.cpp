#include "Download.Https.h"

#include <algorithm>
#include <memory>

#include <curl/curl.h>

#include "foundation/Util.Curl.h"

namespace {

struct LiberaCurl {
  void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};

struct TTransferencia {
  CURL* Curl = nullptr;
  std::FILE* Destino = nullptr;
  const TProgressoDownload* Progresso = nullptr;
  long long Recebidos = 0;
  int UltimoPercentual = 0;
  long StatusRecusado = 0;  // the answer's status when it was not 2xx
  bool FalhaGravacao = false;
};

std::size_t GravaCorpo(char* dados, std::size_t tamanho, std::size_t quantidade, void* contexto) {
  auto& t = *static_cast<TTransferencia*>(contexto);
  const std::size_t bytes = tamanho * quantidade;
  // An error page is not the package: stop before a byte of it reaches the file.
  long status = 0;
  curl_easy_getinfo(t.Curl, CURLINFO_RESPONSE_CODE, &status);
  if (status < 200 || status > 299) {
    t.StatusRecusado = status;
    return 0;
  }
  if (std::fwrite(dados, 1, bytes, t.Destino) != bytes) {
    t.FalhaGravacao = true;
    return 0;
  }
  t.Recebidos += static_cast<long long>(bytes);
  curl_off_t total = -1;
  curl_easy_getinfo(t.Curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &total);
  if (total > 0 && *t.Progresso) {
    const int percentual = static_cast<int>(std::min<long long>(100, t.Recebidos * 10 / total * 10));
    while (t.UltimoPercentual < percentual) {
      t.UltimoPercentual += 10;
      (*t.Progresso)(t.UltimoPercentual, t.Recebidos, total);
    }
  }
  return bytes;
}

void IniciaCurl() {
  static const CURLcode iniciado = curl_global_init(CURL_GLOBAL_DEFAULT);
  if (iniciado != CURLE_OK) throw EFalhaTransferencia(curl_easy_strerror(iniciado));
}

}  // namespace

void BaixaHttps(const std::string& pEndereco, std::FILE* pDestino, const TOpcoesDownload& pOpcoes,
                const TProgressoDownload& pProgresso) {
  IniciaCurl();
  std::unique_ptr<CURL, LiberaCurl> curl(curl_easy_init());
  if (!curl) throw EFalhaTransferencia("Falha ao iniciar a biblioteca HTTP");
  CURL* c = curl.get();
  SocketsFechadosAoExecutar(c);

  TTransferencia transferencia;
  transferencia.Curl = c;
  transferencia.Destino = pDestino;
  transferencia.Progresso = &pProgresso;
  char erro[CURL_ERROR_SIZE] = {};

  curl_easy_setopt(c, CURLOPT_URL, pEndereco.c_str());
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "https");
  curl_easy_setopt(c, CURLOPT_SSLVERSION,
                   static_cast<long>(CURL_SSLVERSION_TLSv1_2) | static_cast<long>(CURL_SSLVERSION_MAX_TLSv1_2));
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!pOpcoes.ArquivoCA.empty()) curl_easy_setopt(c, CURLOPT_CAINFO, pOpcoes.ArquivoCA.c_str());
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(c, CURLOPT_PROXY, "");  // the download site is reached directly
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(pOpcoes.TempoConexao.count()));
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, pOpcoes.VelocidadeMinima);
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, static_cast<long>(pOpcoes.PeriodoVelocidadeMinima.count()));
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, erro);
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, GravaCorpo);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &transferencia);

  const CURLcode resultado = curl_easy_perform(c);
  if (transferencia.StatusRecusado != 0)
    throw EFalhaTransferencia("O servidor respondeu com o status " + std::to_string(transferencia.StatusRecusado));
  if (transferencia.FalhaGravacao) throw EFalhaTransferencia("Falha ao gravar o arquivo baixado");
  if (resultado != CURLE_OK) throw EFalhaTransferencia(erro[0] ? std::string(erro) : curl_easy_strerror(resultado));

  // An answer without a body never reaches the writer: its status is checked here.
  long status = 0;
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
  if (status < 200 || status > 299)
    throw EFalhaTransferencia("O servidor respondeu com o status " + std::to_string(status));
  if (std::fflush(pDestino) != 0) throw EFalhaTransferencia("Falha ao gravar o arquivo baixado");
}
