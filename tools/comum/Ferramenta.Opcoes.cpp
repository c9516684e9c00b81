/*
 * Turns command-line words into checked option values. LeLinhaDeComando pairs each accepted name
 * with its raw text, Valor looks that text up, and the last two functions check a number's range
 * or a folder's existence, refusing with EOpcaoInvalida.
 */
#include "Ferramenta.Opcoes.h"

#include <algorithm>

#include "foundation/Util.Conversao.h"

std::optional<std::string> TLinhaDeComando::Valor(const std::string& nome) const {
  const auto achado = Valores.find(nome);
  if (achado == Valores.end()) return std::nullopt;
  return achado->second;
}

TLinhaDeComando LeLinhaDeComando(const std::vector<std::string>& argumentos,
                                 const std::vector<std::string>& opcoesComValor) {
  TLinhaDeComando lida;
  for (std::size_t i = 0; i < argumentos.size(); ++i) {
    const std::string& argumento = argumentos[i];
    const std::size_t igual = argumento.find('=');
    // Without '=' the position is npos and substr takes the whole argument; "--port=80" gives
    // "--port" here and "80" below.
    const std::string nome = argumento.substr(0, igual);
    if (std::find(opcoesComValor.begin(), opcoesComValor.end(), nome) == opcoesComValor.end()) {
      throw EOpcaoInvalida("opção desconhecida: " + argumento + " (veja --help).");
    }
    if (igual != std::string::npos) {
      lida.Valores[nome] = argumento.substr(igual + 1);
    } else if (i + 1 < argumentos.size()) {
      // The increment consumes the next argument as the value, even one starting with "--". A
      // repeated option keeps its last value.
      lida.Valores[nome] = argumentos[++i];
    } else {
      throw EOpcaoInvalida(nome + ": falta o valor.");
    }
  }
  return lida;
}

int LeInteiroOpcao(const std::string& origem, const std::string& texto, int minimo, int maximo) {
  const std::optional<int> valor = TryStrToInt(texto);
  // Text that is no integer leaves valor empty, so that is tested before the value is read.
  if (!valor || *valor < minimo || *valor > maximo) {
    throw EOpcaoInvalida(origem + ": \"" + texto + "\" não é um número entre " + std::to_string(minimo) + " e " +
                         std::to_string(maximo) + ".");
  }
  return *valor;
}

void ExigePastaExistente(const std::string& opcao, const std::string& pasta) {
  if (pasta.empty()) throw EOpcaoInvalida(opcao + ": a pasta não pode ser vazia.");
  if (!std::filesystem::is_directory(pasta)) throw EOpcaoInvalida(opcao + ": a pasta " + pasta + " não existe.");
}
