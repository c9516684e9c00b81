// A build whose prometheus-cpp has no pull part (the Windows build) serves no endpoint: the
// textfile collector's file is the way there.
#include "Service.Metricas.Endereco.h"
#include "foundation/Util.LogArquivo.h"

struct TEnderecoMetricas::TServidor {};

TEnderecoMetricas::TEnderecoMetricas(const std::string& pEndereco, std::shared_ptr<TMetricasOriel>, TLogArquivo& pLog) {
  pLog.Erro("TEnderecoMetricas",
            "Esta versão não serve métricas em um endereço (" + pEndereco + "); use a pasta de métricas.");
}

TEnderecoMetricas::~TEnderecoMetricas() = default;

int TEnderecoMetricas::Porta() const { return 0; }
