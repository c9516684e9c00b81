#include "foundation/Util.GlobalVAR.h"

#include <cstdlib>

#include "foundation/Util.LogArquivo.h"

std::string VersaoSistema;
std::uint8_t ModuloSistema = 0;

// Never deleted: worker threads may still log while the process ends. The exit handler writes
// the closing line and drains the queue; later lines are dropped.
TLogArquivo& LogSistema() {
  static TLogArquivo* const instancia = [] {
    auto* log = new TLogArquivo("");
    std::atexit([] { LogSistema().Finaliza(); });
    return log;
  }();
  return *instancia;
}
