#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

#include "foundation/Util.Exception.h"
#include "update/Service.AtualizacaoAutomatica.h"

// The request of a download failed: no connection, TLS handshake or certificate refused, an
// answer other than 2xx, a broken or stalled transfer, a body that could not be written.
class EFalhaTransferencia : public Exception {
 public:
  explicit EFalhaTransferencia(const std::string& message) : Exception("EFalhaTransferencia", message) {}
};

// Called once for each tenth of a body of known size that has arrived (10, 20, ... 100).
using TProgressoDownload = std::function<void(int pPercentual, long long pRecebidos, long long pTotal)>;

// GETs an HTTPS address over TLS 1.2 with the peer's chain and host name verified, redirects not
// followed, and streams the body into `pDestino` as it arrives. Raises unless the whole body came
// (the declared length, when declared) within pOpcoes.TamanhoMaximoDownload.
void BaixaHttps(const std::string& pEndereco, std::FILE* pDestino, const TOpcoesDownload& pOpcoes,
                const TProgressoDownload& pProgresso);

// The same for a small file kept in memory, at most `pTamanhoMaximo` bytes.
std::string BaixaHttpsEmMemoria(const std::string& pEndereco, const TOpcoesDownload& pOpcoes,
                                std::uint64_t pTamanhoMaximo);
