/*
 * Decides from the text alone, with no name lookup, whether the metrics may be served at an
 * address. The port is checked before the host, so a text wrong in both is told for its port.
 */
#include "Service.Metricas.Endereco.h"

#include <charconv>

namespace {

bool HostLocal(std::string_view pHost) {
  if (pHost == "localhost" || pHost == "[::1]") return true;
  // 127.0.0.0/8: four numbers up to 255, the first 127.
  int partes = 0;
  while (!pHost.empty()) {
    unsigned valor = 0;
    const auto [fim, erro] = std::from_chars(pHost.data(), pHost.data() + pHost.size(), valor);
    if (erro != std::errc{} || fim == pHost.data() || valor > 255 || (partes == 0 && valor != 127)) return false;
    pHost.remove_prefix(static_cast<std::size_t>(fim - pHost.data()));
    ++partes;
    if (pHost.empty()) break;
    if (pHost.front() != '.' || pHost.size() == 1) return false;
    pHost.remove_prefix(1);
  }
  return partes == 4;
}

}  // namespace

std::optional<std::string> ProblemaEnderecoMetricas(std::string_view pEndereco) {
  // The last colon splits, so "[::1]:9100" gives the host "[::1]" and the port "9100".
  const auto doisPontos = pEndereco.rfind(':');
  if (doisPontos == std::string_view::npos) return "Endereço de métricas sem porta: " + std::string(pEndereco);
  const std::string_view host = pEndereco.substr(0, doisPontos);
  const std::string_view porta = pEndereco.substr(doisPontos + 1);
  unsigned numero = 0;
  const auto [fim, erro] = std::from_chars(porta.data(), porta.data() + porta.size(), numero);
  if (erro != std::errc{} || fim != porta.data() + porta.size() || numero == 0 || numero > 65535)
    return "Porta inválida no endereço de métricas: " + std::string(pEndereco);
  if (!HostLocal(host)) return "Endereço de métricas fora da máquina recusado: " + std::string(pEndereco);
  return std::nullopt;
}
