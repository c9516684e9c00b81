#include "ConfiguraBanco.Comandos.h"

#include <istream>
#include <ostream>

#include "data/Util.Criptografia.h"
#include "foundation/Util.Utf8.h"
#include "platform/Platform.Terminal.h"

namespace {

constexpr const char* kUso =
    "Uso:\n"
    "  ConfiguraBanco registro <banco> [usuario]   grava banco, usuário e a senha lida da entrada padrão\n"
    "                                              (vazia: mantém a gravada) na chave\n"
    "                                              SOFTWARE\\Corvane Informatica\\Veltra\n"
    "  ConfiguraBanco embaralha                    mostra o texto lido da entrada padrão embaralhado,\n"
    "                                              para Usuario e Senha de Caminho.ini e Veltra.ini\n"
    "  ConfiguraBanco testa                        conecta com os parâmetros configurados\n";

std::string PrimeiraLinha(std::istream& entrada) {
  const platform::TerminalSemEco semEco;
  std::string linha;
  std::getline(entrada, linha);
  if (!linha.empty() && linha.back() == '\r') linha.pop_back();
  return linha;
}

}  // namespace

int ExecutaConfiguraBanco(const std::vector<std::string>& pArgumentos, std::istream& pEntrada, std::ostream& pSaida,
                          std::ostream& pErros, TConexao& pConexao) {
  const std::string comando = pArgumentos.empty() ? "" : pArgumentos.front();
  if (comando == "registro" && (pArgumentos.size() == 2 || pArgumentos.size() == 3)) {
    const std::string usuario = pArgumentos.size() == 3 ? pArgumentos[2] : "";
    if (!pConexao.AtualizaOuInsereParametrosConexaoRegistroWindows("Veltra", pArgumentos[1], usuario,
                                                                   PrimeiraLinha(pEntrada))) {
      pErros << "Não foi possível gravar os parâmetros de conexão; o motivo está no log.\n";
      return 1;
    }
    pSaida << "Parâmetros de conexão gravados em " << TWindowsRegistryUtil::KeyPathPadrao << "\\Veltra.\n";
    return 0;
  }
  if (comando == "embaralha" && pArgumentos.size() == 1) {
    const std::string texto = PrimeiraLinha(pEntrada);
    pSaida << TCriptografia::get().encriptaString(texto, static_cast<int>(Utf8Length(texto))) << "\n";
    return 0;
  }
  if (comando == "testa" && pArgumentos.size() == 1) {
    try {
      const std::string banco = pConexao.CaminhoBD();
      if (banco.empty()) {
        pErros << "Nenhum banco de dados configurado (Caminho.ini, Caminho.dir ou a chave Veltra).\n";
        return 1;
      }
      const std::string hora = pConexao.HoraServidor();
      pSaida << "Conectado a " << banco << "; hora do servidor: " << hora << "\n";
      return 0;
    } catch (const std::exception& erro) {
      pErros << erro.what() << "\n";
      return 1;
    }
  }
  pErros << kUso;
  return 2;
}
