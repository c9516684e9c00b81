#pragma once

#include <cctype>
#include <string>
#include <vector>

#include "TempDir.h"
#include "foundation/Util.Clock.h"
#include "foundation/Util.LogArquivo.h"

// The log a test hands to the code under test: a file of its own in a temporary folder, read
// back line by line.
class LogDoTeste {
 public:
  struct Linha {
    std::string Nivel;      // "DEBUG", "ERRO"...
    std::string Remetente;  // "*" for none
    std::string Texto;
  };

  LogDoTeste() : vArquivo("Oriel", vPasta.path(), SystemClock()) {}

  TLogArquivo& Arquivo() { return vArquivo; }

  std::vector<Linha> Linhas() {
    vArquivo.Flush();
    std::vector<Linha> linhas;
    for (const std::string& linha : LinhasDoArquivo(ReadWholeFile(vArquivo.NomeLog()))) {
      // "date time version thread LEVEL : [sender] text"; the version may hold spaces, so the
      // level is read backwards from its separator.
      const auto abre = linha.find(" : [");
      const auto fecha = linha.find("] ", abre);
      if (abre == std::string::npos || fecha == std::string::npos) continue;
      std::string remetente = linha.substr(abre + 4, fecha - abre - 4);
      remetente.erase(remetente.find_last_not_of(' ') + 1);
      std::string nivel = linha.substr(0, abre);
      nivel.erase(nivel.find_last_not_of(' ') + 1);
      nivel.erase(0, nivel.rfind(' ') + 1);
      linhas.push_back({nivel, remetente, linha.substr(fecha + 2)});
    }
    return linhas;
  }

  // Only the texts, in order.
  std::vector<std::string> Textos() {
    std::vector<std::string> textos;
    for (const auto& l : Linhas()) textos.push_back(l.Texto);
    return textos;
  }

  // ERRO lines that hold `pTrecho`.
  int ContaErrosCom(const std::string& pTrecho) {
    int n = 0;
    for (const auto& l : Linhas()) n += l.Nivel == "ERRO" && l.Texto.find(pTrecho) != std::string::npos;
    return n;
  }
  int Conta(const std::string& pTexto) {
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

  TempDir vPasta;
  TLogArquivo vArquivo;
};
