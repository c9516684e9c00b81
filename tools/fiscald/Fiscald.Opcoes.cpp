#include "Fiscald.Opcoes.h"

#include <limits>

#include "platform/Platform.Ini.h"
#include "foundation/Util.Conversao.h"

namespace {

int LeInteiro(const std::string& origem, const std::string& texto, int minimo, int maximo) {
  const std::optional<int> valor = TryStrToInt(texto);
  if (!valor || *valor < minimo || *valor > maximo) {
    throw EOpcaoInvalida(origem + ": \"" + texto + "\" não é um número entre " + std::to_string(minimo) + " e " +
                         std::to_string(maximo) + ".");
  }
  return *valor;
}

constexpr int kPortaMaxima = 65535;
constexpr int kValidadeMaxima = std::numeric_limits<int>::max();

}  // namespace

TArgumentosFiscald LeArgumentos(const std::vector<std::string>& argumentos) {
  TArgumentosFiscald lidos;
  const std::pair<const char*, std::optional<std::string> TArgumentosFiscald::*> comValor[] = {
      {"--port", &TArgumentosFiscald::Porta},
      {"--base-path", &TArgumentosFiscald::CaminhoBase},
      {"--folder", &TArgumentosFiscald::Pasta},
      {"--token-lifetime", &TArgumentosFiscald::ValidadeToken},
  };
  for (std::size_t i = 0; i < argumentos.size(); ++i) {
    const std::string& argumento = argumentos[i];
    if (argumento == "--help" || argumento == "-h") {
      lidos.Ajuda = true;
      continue;
    }
    bool reconhecido = false;
    for (const auto& [nome, campo] : comValor) {
      const std::string prefixo = std::string(nome) + "=";
      if (argumento == nome) {
        if (i + 1 >= argumentos.size()) throw EOpcaoInvalida(std::string(nome) + ": falta o valor.");
        lidos.*campo = argumentos[++i];
      } else if (argumento.rfind(prefixo, 0) == 0) {
        lidos.*campo = argumento.substr(prefixo.size());
      } else {
        continue;
      }
      reconhecido = true;
      break;
    }
    if (!reconhecido) throw EOpcaoInvalida("opção desconhecida: " + argumento + " (veja --help).");
  }
  if (lidos.Pasta && lidos.Pasta->empty()) throw EOpcaoInvalida("--folder: a pasta não pode ser vazia.");
  // A mistyped folder must not quietly become a new one with demonstration data.
  if (lidos.Pasta && !std::filesystem::is_directory(*lidos.Pasta)) {
    throw EOpcaoInvalida("--folder: a pasta " + *lidos.Pasta + " não existe.");
  }
  return lidos;
}

std::string NormalizaCaminhoBase(const std::string& caminho) {
  std::string normal = caminho;
  while (!normal.empty() && normal.back() == '/') normal.pop_back();
  if (!normal.empty() && normal.front() != '/') normal.insert(normal.begin(), '/');
  return normal;
}

std::filesystem::path PastaDosArquivos(const TArgumentosFiscald& argumentos, const std::filesystem::path& pastaPadrao) {
  return std::filesystem::absolute(argumentos.Pasta ? std::filesystem::path(*argumentos.Pasta) : pastaPadrao);
}

TOpcoesFiscald MontaOpcoes(const TArgumentosFiscald& lidos, const std::filesystem::path& pastaPadrao) {
  TOpcoesFiscald opcoes;
  opcoes.Pasta = PastaDosArquivos(lidos, pastaPadrao);

  const platform::IniFile ini(opcoes.Pasta / kArquivoConfiguracaoFiscald);
  const std::string origemIni = std::string(kArquivoConfiguracaoFiscald) + " [" + kSecaoServidor + "] ";
  if (const std::string porta = ini.ReadString(kSecaoServidor, "PORTA", ""); !porta.empty()) {
    opcoes.Porta = LeInteiro(origemIni + "PORTA", porta, 0, kPortaMaxima);
  }
  opcoes.CaminhoBase = ini.ReadString(kSecaoServidor, "CAMINHO_BASE", opcoes.CaminhoBase);
  if (const std::string validade = ini.ReadString(kSecaoServidor, "VALIDADE_TOKEN", ""); !validade.empty()) {
    opcoes.ValidadeTokenSegundos = LeInteiro(origemIni + "VALIDADE_TOKEN", validade, 1, kValidadeMaxima);
  }

  if (lidos.Porta) opcoes.Porta = LeInteiro("--port", *lidos.Porta, 0, kPortaMaxima);
  if (lidos.CaminhoBase) opcoes.CaminhoBase = *lidos.CaminhoBase;
  if (lidos.ValidadeToken) {
    opcoes.ValidadeTokenSegundos = LeInteiro("--token-lifetime", *lidos.ValidadeToken, 1, kValidadeMaxima);
  }
  opcoes.CaminhoBase = NormalizaCaminhoBase(opcoes.CaminhoBase);
  return opcoes;
}
