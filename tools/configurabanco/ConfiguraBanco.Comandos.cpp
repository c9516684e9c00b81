/*
 * Runs the three commands that store, scramble and test the database connection settings.
 * UsoValido checks the arguments first and MotivoRecusa words a refusal; only then does
 * ExecutaConfiguraBanco read input or use the connection. Results go to pSaida and failures to
 * pErros, with the exit code as return value. One usage text, kUso, feeds both the usage and the
 * full help.
 */
#include "ConfiguraBanco.Comandos.h"

#include <istream>
#include <ostream>

#include "data/Util.Criptografia.h"
#include "foundation/Util.LinhaComando.h"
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
    "  ConfiguraBanco testa                        conecta com os parâmetros configurados\n"
    "  ConfiguraBanco --help | --version\n";

std::string PrimeiraLinha(std::istream& entrada) {
  // Built before getline and held until the return, so that its effect spans the whole read.
  const platform::TerminalSemEco semEco;
  std::string linha;
  std::getline(entrada, linha);
  // getline drops only the '\n', so a line ending in CRLF would leave a '\r' at the end of the
  // secret. Empty input or end of file leaves an empty string, on which back() must not be called.
  if (!linha.empty() && linha.back() == '\r') linha.pop_back();
  return linha;
}

// Each command with the number of its arguments, the command included.
bool UsoValido(const std::vector<std::string>& pArgumentos) {
  // Calling front() on an empty vector is undefined, so this test comes first.
  if (pArgumentos.empty()) return false;
  const std::string& comando = pArgumentos.front();
  const std::size_t quantos = pArgumentos.size();
  return (comando == "registro" && (quantos == 2 || quantos == 3)) || (comando == "embaralha" && quantos == 1) ||
         (comando == "testa" && quantos == 1);
}

// Why the arguments are no command of ours, for the refusal.
std::string MotivoRecusa(const std::vector<std::string>& pArgumentos) {
  if (pArgumentos.empty()) return "falta o comando";
  const std::string& comando = pArgumentos.front();
  // Reached only after UsoValido said no, so a known command here has the wrong number of
  // arguments: "testa x" gives "argumentos errados para testa".
  if (comando == "registro" || comando == "embaralha" || comando == "testa")
    return "argumentos errados para " + comando;
  return "comando desconhecido: " + comando;
}

}  // namespace

const TProgramaLinhaComando& ProgramaConfiguraBanco() {
  // Built on the first call and kept until the program ends, so the returned reference stays
  // valid.
  static const TProgramaLinhaComando programa{
      "ConfiguraBanco",
      kUso,
      std::string("ConfiguraBanco - parâmetros de conexão ao banco de dados da empresa\n\n") + kUso +
          "\n"
          "Senhas e textos a embaralhar são lidos da entrada padrão, nunca da linha de comando.\n"
          "O banco é procurado, na pasta do programa, em Caminho.ini, depois em Caminho.dir e por\n"
          "fim na chave do registro; Veltra.ini, quando existe, dá o usuário e a senha.\n"
          "\n"
          "  -h, --help   mostra este texto.\n"
          "  --version    mostra a versão.\n",
      {}};
  return programa;
}

std::optional<int> RecusaUsoConfiguraBanco(const std::vector<std::string>& pArgumentos, std::ostream& pErros) {
  if (UsoValido(pArgumentos)) return std::nullopt;
  return RecusaLinhaComando(ProgramaConfiguraBanco(), MotivoRecusa(pArgumentos), pErros);
}

int ExecutaConfiguraBanco(const std::vector<std::string>& pArgumentos, std::istream& pEntrada, std::ostream& pSaida,
                          std::ostream& pErros, TConexao& pConexao) {
  // Past this check the vector holds a known command with the right count, so front() and, for
  // "registro", pArgumentos[1] exist.
  if (const auto recusa = RecusaUsoConfiguraBanco(pArgumentos, pErros)) return *recusa;
  const std::string& comando = pArgumentos.front();
  if (comando == "registro") {
    const std::string usuario = pArgumentos.size() == 3 ? pArgumentos[2] : "";
    // The password line is read while the arguments are evaluated, before the call itself runs. A
    // user left out goes in as an empty string.
    if (!pConexao.AtualizaOuInsereParametrosConexaoRegistroWindows("Veltra", pArgumentos[1], usuario,
                                                                   PrimeiraLinha(pEntrada))) {
      pErros << "Não foi possível gravar os parâmetros de conexão; o motivo está no log.\n";
      return 1;
    }
    pSaida << "Parâmetros de conexão gravados em " << TWindowsRegistryUtil::KeyPathPadrao << "\\Veltra.\n";
    return 0;
  }
  if (comando == "embaralha") {
    const std::string texto = PrimeiraLinha(pEntrada);
    // The second argument comes from Utf8Length, not from size(), which for a text such as "ação"
    // would count its six bytes.
    pSaida << TCriptografia().encriptaString(texto, static_cast<int>(Utf8Length(texto))) << "\n";
    return 0;
  }
  // testa
  try {
    // Only "testa" gets here: the other two commands have returned and UsoValido admits no fourth.
    const std::string banco = pConexao.CaminhoBD();
    if (banco.empty()) {
      pErros << "Nenhum banco de dados configurado (Caminho.ini, Caminho.dir ou a chave Veltra).\n";
      return 1;
    }
    // Fetched before the line is written, so an exception leaves no half message on pSaida.
    const std::string hora = pConexao.HoraServidor();
    pSaida << "Conectado a " << banco << "; hora do servidor: " << hora << "\n";
    return 0;
  } catch (const std::exception& erro) {
    // Only this command turns exceptions into a message and exit code 1; from the other two they
    // pass to the caller.
    pErros << erro.what() << "\n";
    return 1;
  }
}
