// Kindler: started by the service manager at boot, starts the issuer hidden from its own folder
// and ends. With INSTALL or UNINSTALL it registers or removes itself with the system's service manager.
#include <iostream>
#include <string>
#include <vector>

#include "Kindler.LinhaComando.h"
#include "Kindler.Servico.h"
#include "Kindler.Sistema.h"
#include "UVeltraNFCeStarter.h"
#include "foundation/Util.GlobalVAR.h"
#include "foundation/Util.LinhaComando.h"
#include "platform/Platform.Paths.h"
#include "platform/Platform.ServiceHost.h"
#include "platform/Platform.Console.h"

namespace {

const TProgramaLinhaComando kKindler{
    "Kindler",
    UsoDoKindler(),
    std::string("Kindler - inicia o emissor NFC-e (fiscald.exe) da sua pasta no boot\n\n") + UsoDoKindler() +
        "\n"
        "Sem argumentos, inicia o fiscald.exe da pasta do Kindler, oculto, escreve duas linhas em\n"
        "log/LogKindlerAAAAMMDD.txt e termina; o emissor continua rodando.\n"
        "\n" +
        ChavesDoServico() +
        "  -h, --help          mostra este texto.\n"
        "  --version           mostra a versão.\n"
        "As chaves valem depois de \"-\" ou \"/\", em qualquer caixa (/INSTALL, /?, /HELP).\n",
    {},
    true};

}  // namespace

int main(int argc, char** argv) {
  platform::UseUtf8Console();
  const std::vector<std::string> argumentos = platform::CommandLineArguments(argc, argv);
  if (const auto saida = AtendePedidoPadrao(argumentos, kKindler, std::cout)) return *saida;
  std::string erro;
  const auto linha = TLinhaComandoKindler::Interpreta(argumentos, erro);
  if (!linha) return RecusaLinhaComando(kKindler, erro, std::cerr);
  switch (linha->Acao) {
    case TLinhaComandoKindler::TAcao::Instalar:
      return InstalaServicoKindler(*linha, platform::ExecutablePath(), std::cout, std::cerr);
    case TLinhaComandoKindler::TAcao::Desinstalar:
      return DesinstalaServicoKindler(*linha, std::cout, std::cerr);
    case TLinhaComandoKindler::TAcao::Executar:
      break;
  }
  TVeltraNFCeStarter servico(LogSistema(), platform::ExecutableFolder());
  // Under the Windows service manager the handler runs on the service's thread; started by systemd
  // or by hand, here and now.
  if (!platform::RunAsService(TVeltraNFCeStarter::kNomeServico, [&servico] { servico.ServiceExecute(servico); }))
    servico.ServiceExecute(servico);
  return 0;
}
