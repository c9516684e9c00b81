// The endpoint through prometheus-cpp's pull part.
#include <exception>

#include <prometheus/exposer.h>

#include "Model.Metricas.h"
#include "Service.Metricas.Endereco.h"
#include "foundation/Util.LogArquivo.h"

struct TEnderecoMetricas::TServidor {
  // One server thread: the shop's agent is its only reader.
  explicit TServidor(const std::string& pEndereco) : Exposer(pEndereco, 1) {}
  prometheus::Exposer Exposer;
};

TEnderecoMetricas::TEnderecoMetricas(const std::string& pEndereco, std::shared_ptr<TMetricasOriel> pMetricas,
                                     TLogArquivo& pLog) {
  // Checked before the server is made, so a refused address never opens a port.
  if (const auto problema = ProblemaEnderecoMetricas(pEndereco)) {
    pLog.Erro("TEnderecoMetricas", *problema);
    return;
  }
  try {
    vServidor = std::make_unique<TServidor>(pEndereco);
    // The exposer keeps only a weak pointer: the series are served as long as another owner keeps
    // pMetricas alive.
    vServidor->Exposer.RegisterCollectable(pMetricas);
  } catch (const std::exception& e) {
    // The server may already listen when the registration throws; dropping it makes Porta give 0.
    vServidor.reset();
    pLog.Erro("TEnderecoMetricas", "Não foi possível servir as métricas em " + pEndereco + ": " + e.what());
  }
}

// Defaulted here, where TServidor is complete, as deleting it through the unique_ptr needs.
TEnderecoMetricas::~TEnderecoMetricas() = default;

int TEnderecoMetricas::Porta() const {
  if (!vServidor) return 0;
  const auto portas = vServidor->Exposer.GetListeningPorts();
  return portas.empty() ? 0 : portas.front();
}
