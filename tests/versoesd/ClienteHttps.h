#pragma once

// A client for the download tests: TLS 1.2 with full verification against one CA file, as the
// update service downloads.

#include <filesystem>
#include <string>

#include "net/Net.Destino.h"
#include "net/Net.Transferencia.h"
#include "platform/Platform.Paths.h"

struct ResultadoHttps {
  bool Concluida = false;
  long Status = 0;
  std::string Corpo;
  std::string Erro;
  long long TamanhoDeclarado = -1;
};

// `limites` lets a test give up on a stalled transfer soon.
inline ResultadoHttps BaixaHttps(const std::string& endereco, const std::filesystem::path& arquivoCa,
                                 const TLimitesTransferencia& limites = {}) {
  TTransferenciaHttp transferencia;
  transferencia.DefineEndereco(endereco);
  transferencia.DefineArquivoCA(platform::Utf8FromPath(arquivoCa));
  transferencia.DefineTls12(true);
  transferencia.SemProxy();
  transferencia.DefineLimites(limites);
  TCorpoEmMemoria corpo;
  const TResultadoTransferencia resultado = transferencia.Executa(corpo);
  return {resultado.Concluida(), resultado.Status, std::move(corpo.Texto()), resultado.Erro,
          resultado.TamanhoDeclarado};
}
