#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

class TLogArquivo;
class TMetricasOriel;

// Why `pEndereco` ("host:port") may not serve the metrics, or empty when it may: only a loopback
// host (127.x.x.x, [::1] or localhost) and a port from 1 to 65535; the shop's Prometheus agent
// reads them there, nobody from the network.
std::optional<std::string> ProblemaEnderecoMetricas(std::string_view pEndereco);

// Serves the metrics over HTTP at "/metrics" while it lives. Where this build has no HTTP server
// for them, or the address is refused or taken, it says so in one ERRO line and serves nothing.
class TEnderecoMetricas {
 public:
  TEnderecoMetricas(const std::string& pEndereco, std::shared_ptr<TMetricasOriel> pMetricas, TLogArquivo& pLog);
  ~TEnderecoMetricas();
  TEnderecoMetricas(const TEnderecoMetricas&) = delete;
  TEnderecoMetricas& operator=(const TEnderecoMetricas&) = delete;

  // The port it listens on; 0 when it serves nothing.
  int Porta() const;

 private:
  struct TServidor;
  std::unique_ptr<TServidor> vServidor;
};
