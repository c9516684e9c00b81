#pragma once

#include <unistd.h>

#include <cctype>
#include <random>
#include <string>
#include <vector>

#include "TempDir.h"
#include "foundation/Util.GlobalVAR.h"
#include "foundation/Util.LogArquivo.h"

// The lines this test writes to the process-wide log. Test processes share one daily file, so
// each test stamps its lines with a version text of its own and reads back only those.
class LogDoTeste {
 public:
  struct Linha {
    std::string Nivel;      // "DEBUG", "ERRO"...
    std::string Remetente;  // "*" for none
    std::string Texto;
  };

  LogDoTeste() {
    // Process ids come back during a day; the random part keeps an earlier process's lines out.
    std::random_device aleatorio;
    vMarca = "teste" + std::to_string(getpid()) + "x" + std::to_string(aleatorio()) + std::to_string(aleatorio());
    VersaoSistema = vMarca;
    LogSistema().SetLogAtivo(true);
  }

  std::vector<Linha> Linhas() const {
    LogSistema().Flush();
    std::vector<Linha> linhas;
    const std::string marca = ' ' + vMarca + ' ';
    for (const std::string& linha : LinhasDoArquivo(ReadWholeFile(LogSistema().NomeLog()))) {
      const auto posicaoMarca = linha.find(marca);
      if (posicaoMarca == std::string::npos) continue;
      const auto inicioNivel = linha.find(' ', posicaoMarca + marca.size()) + 1;  // after the thread
      const auto abre = linha.find(" : [", inicioNivel);
      const auto fecha = linha.find("] ", abre);
      std::string remetente = linha.substr(abre + 4, fecha - abre - 4);
      remetente.erase(remetente.find_last_not_of(' ') + 1);
      std::string nivel = linha.substr(inicioNivel, abre - inicioNivel);
      nivel.erase(nivel.find_last_not_of(' ') + 1);
      linhas.push_back({nivel, remetente, linha.substr(fecha + 2)});
    }
    return linhas;
  }

  // Only the texts, in order.
  std::vector<std::string> Textos() const {
    std::vector<std::string> textos;
    for (const auto& l : Linhas()) textos.push_back(l.Texto);
    return textos;
  }

  int Conta(const std::string& pTexto) const {
    int n = 0;
    for (const auto& l : Linhas()) n += l.Texto == pTexto;
    return n;
  }

 private:
  // Lines end with "\r\n"; a text may hold "\r\n" itself, so a line starts only where a time
  // stamp ("2026-...") does.
  static std::vector<std::string> LinhasDoArquivo(const std::string& pConteudo) {
    std::vector<std::string> linhas;
    std::size_t inicio = 0;
    while (inicio < pConteudo.size()) {
      std::size_t fim = inicio;
      for (;;) {
        fim = pConteudo.find("\r\n", fim);
        if (fim == std::string::npos || InicioDeLinha(pConteudo, fim + 2)) break;
        fim += 2;
      }
      if (fim == std::string::npos) fim = pConteudo.size();
      linhas.push_back(pConteudo.substr(inicio, fim - inicio));
      inicio = fim + 2;
    }
    return linhas;
  }

  static bool InicioDeLinha(const std::string& pConteudo, std::size_t pPosicao) {
    if (pPosicao >= pConteudo.size()) return true;
    if (pPosicao + 5 > pConteudo.size()) return false;
    for (std::size_t i = 0; i < 4; ++i)
      if (!std::isdigit(static_cast<unsigned char>(pConteudo[pPosicao + i]))) return false;
    return pConteudo[pPosicao + 4] == '-';
  }

  std::string vMarca;
};
