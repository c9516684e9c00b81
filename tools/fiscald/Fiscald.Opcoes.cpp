/*
 * Gathers the settings of one run. LeArgumentos keeps the command-line values as text, and
 * MontaOpcoes then lays the settings file and those values over the defaults, checking numbers as
 * it goes. The folder has to be settled first, because the settings file is looked up in it.
 */
#include "Fiscald.Opcoes.h"

#include <limits>

#include "platform/Platform.Ini.h"
#include "platform/Platform.Paths.h"

namespace {

constexpr int kValidadeMaxima = std::numeric_limits<int>::max();

}  // namespace

TArgumentosFiscald LeArgumentos(const std::vector<std::string>& argumentos) {
  const TLinhaDeComando linha = LeLinhaDeComando(argumentos, {"--port", "--base-path", "--folder", "--token-lifetime"});
  TArgumentosFiscald lidos;
  lidos.Porta = linha.Valor("--port");
  lidos.CaminhoBase = linha.Valor("--base-path");
  lidos.Pasta = linha.Valor("--folder");
  lidos.ValidadeToken = linha.Valor("--token-lifetime");
  if (lidos.Pasta) ExigePastaExistente("--folder", *lidos.Pasta);
  return lidos;
}

// Trailing slashes go first, so "/" ends up empty instead of gaining a slash again. Slashes inside
// the path are kept.
std::string NormalizaCaminhoBase(const std::string& caminho) {
  std::string normal = caminho;
  while (!normal.empty() && normal.back() == '/') normal.pop_back();
  if (!normal.empty() && normal.front() != '/') normal.insert(normal.begin(), '/');
  return normal;
}

std::filesystem::path PastaDosArquivos(const TArgumentosFiscald& argumentos, const std::filesystem::path& pastaPadrao) {
  return std::filesystem::absolute(argumentos.Pasta ? platform::PathFromUtf8(*argumentos.Pasta) : pastaPadrao);
}

TOpcoesFiscald MontaOpcoes(const TArgumentosFiscald& lidos, const std::filesystem::path& pastaPadrao) {
  TOpcoesFiscald opcoes;
  opcoes.Pasta = PastaDosArquivos(lidos, pastaPadrao);

  const platform::IniFile ini(opcoes.Pasta / kArquivoConfiguracaoFiscald);
  // Prefix for the option name handed to LeInteiroOpcao, giving "fiscald.ini [SERVIDOR] PORTA",
  // which tells a value from the file apart from "--port".
  const std::string origemIni = std::string(kArquivoConfiguracaoFiscald) + " [" + kSecaoServidor + "] ";
  // An empty PORTA counts as absent and keeps the default. A filled one is checked here even if
  // --port replaces it below.
  if (const std::string porta = ini.ReadString(kSecaoServidor, "PORTA", ""); !porta.empty()) {
    opcoes.Porta = LeInteiroOpcao(origemIni + "PORTA", porta, 0, kPortaMaxima);
  }
  opcoes.CaminhoBase = ini.ReadString(kSecaoServidor, "CAMINHO_BASE", opcoes.CaminhoBase);
  if (const std::string validade = ini.ReadString(kSecaoServidor, "VALIDADE_TOKEN", ""); !validade.empty()) {
    // The lifetime starts at 1 second, whereas port 0 is accepted above.
    opcoes.ValidadeTokenSegundos = LeInteiroOpcao(origemIni + "VALIDADE_TOKEN", validade, 1, kValidadeMaxima);
  }

  if (lidos.Porta) opcoes.Porta = LeInteiroOpcao("--port", *lidos.Porta, 0, kPortaMaxima);
  if (lidos.CaminhoBase) opcoes.CaminhoBase = *lidos.CaminhoBase;
  if (lidos.ValidadeToken) {
    opcoes.ValidadeTokenSegundos = LeInteiroOpcao("--token-lifetime", *lidos.ValidadeToken, 1, kValidadeMaxima);
  }
  // Done last, so the default, the file's value and the argument all get the same form.
  opcoes.CaminhoBase = NormalizaCaminhoBase(opcoes.CaminhoBase);
  return opcoes;
}
