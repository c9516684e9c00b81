#include <iostream>

#include "ConfiguraBanco.Comandos.h"
#include "foundation/Util.GlobalVAR.h"
#include "foundation/Util.Implantacao.h"
#include "foundation/Util.LinhaComando.h"
#include "platform/Platform.Paths.h"
#include "platform/Platform.Console.h"

int main(int argc, char** argv) {
  platform::UseUtf8Console();
  const std::vector<std::string> argumentos = platform::CommandLineArguments(argc, argv);
  // Answered before the connection starts the log and reads the settings.
  if (const auto saida = AtendePedidoPadrao(argumentos, ProgramaConfiguraBanco(), std::cout)) return *saida;
  if (const auto recusa = RecusaUsoConfiguraBanco(argumentos, std::cerr)) return *recusa;
  // Beside the programs, so it reads the same parameter files they do.
  TLogArquivo& log = LogSistema();
  const std::string pasta = platform::ExecutableFolder();
  TConexao conexao(log, pasta, TImplantacao::Carrega(ArquivoImplantacao(platform::PathFromUtf8(pasta)), log).BANCO);
  return ExecutaConfiguraBanco(argumentos, std::cin, std::cout, std::cerr, conexao);
}
