#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One answer of the version service's HTTP server, whatever its status.
struct TRespostaHttp {
  long Status = 0;
  std::string Corpo;
};

// The HTTP transport of the version service's client (lib/net). A transfer that cannot be made
// (name, connection, time limit) raises EFalhaServicoVersao naming the address and the reason.
// A connection is refused after 30 s and an answer that stalls below 1 byte/s for 60 s is
// abandoned, so a silent server never blocks the update cycles for ever.
// An answer above `tamanhoMaximo` bytes raises too.
TRespostaHttp HttpGet(const std::string& endereco, std::uint64_t tamanhoMaximo);
TRespostaHttp HttpPost(const std::string& endereco, const std::string& corpo,
                       const std::vector<std::string>& cabecalhos, std::uint64_t tamanhoMaximo);
