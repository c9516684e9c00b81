// Kindler: started by the service manager at boot, starts the issuer hidden from its own folder
// and ends. With INSTALL or UNINSTALL it registers or removes itself as a systemd service.
#include <iostream>
#include <string>
#include <vector>

#include "Kindler.LinhaComando.h"
#include "Kindler.Servico.h"
#include "UVeltraNFCeStarter.h"
#include "foundation/Util.GlobalVAR.h"
#include "platform/Platform.Paths.h"

namespace {

constexpr const char* kUso =
    "Uso: Kindler                      inicia o emissor (como o systemd faz no boot)\n"
    "     Kindler -install [-silent] [-unitdir=PASTA] [-database=UNIDADE] [-user=USUARIO]\n"
    "     Kindler -uninstall [-silent] [-unitdir=PASTA]\n";

}  // namespace

int main(int argc, char** argv) {
  std::string erro;
  const auto linha = TLinhaComandoKindler::Interpreta(std::vector<std::string>(argv + 1, argv + argc), erro);
  if (!linha) {
    std::cerr << "Kindler: " << erro << "\n" << kUso;
    return 2;
  }
  switch (linha->Acao) {
    case TLinhaComandoKindler::TAcao::Instalar:
      return InstalaServicoKindler(*linha, platform::ExecutablePath(), std::cout, std::cerr);
    case TLinhaComandoKindler::TAcao::Desinstalar:
      return DesinstalaServicoKindler(*linha, std::cout, std::cerr);
    case TLinhaComandoKindler::TAcao::Executar:
      break;
  }
  TVeltraNFCeStarter(LogSistema(), platform::ExecutableFolder()).ServiceExecute();
  return 0;
}
