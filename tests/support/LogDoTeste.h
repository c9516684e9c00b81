#pragma once

#include <string>
#include <vector>

#include "LinhasDoLog.h"
#include "TempDir.h"
#include "foundation/Util.Clock.h"
#include "foundation/Util.LogArquivo.h"
#include "platform/Platform.Paths.h"

// The log a test hands to the code under test: a file of its own in a temporary folder, read
// back entry by entry.
class LogDoTeste {
 public:
  LogDoTeste() : vArquivo("Oriel", vPasta.path(), SystemClock()) {}

  TLogArquivo& Arquivo() { return vArquivo; }

  // The file as written so far.
  std::string Conteudo() {
    vArquivo.Flush();
    return ReadWholeFile(platform::PathFromUtf8(vArquivo.NomeLog()));
  }

  std::vector<LinhaDoLog> Linhas() { return LinhasDoLog(Conteudo()); }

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
  TempDir vPasta;
  TLogArquivo vArquivo;
};
