#include <iostream>

#include "ConfiguraBanco.Comandos.h"
#include "foundation/Util.GlobalVAR.h"
#include "foundation/Util.Implantacao.h"
#include "platform/Platform.Paths.h"

int main(int argc, char** argv) {
  // Beside the programs, so it reads the same parameter files they do.
  TConexao conexao(LogSistema(), platform::ExecutableFolder(), TImplantacao::get().BANCO);
  return ExecutaConfiguraBanco(std::vector<std::string>(argv + 1, argv + argc), std::cin, std::cout, std::cerr,
                               conexao);
}
