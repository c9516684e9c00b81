#pragma once

#include <filesystem>

#include "Fiscald.Log.h"

constexpr const char* kArquivoPortaFiscald = "fiscald.porta";

// Announces the port in use in a file of the folder for as long as the server runs, so that a
// program that started it with port 0 can find it; removed when the server ends.
class TArquivoPorta {
 public:
  TArquivoPorta(std::filesystem::path arquivo, int porta, TLogFiscald& log);
  ~TArquivoPorta();

  TArquivoPorta(const TArquivoPorta&) = delete;
  TArquivoPorta& operator=(const TArquivoPorta&) = delete;

 private:
  std::filesystem::path vArquivo;
  TLogFiscald& vLog;
};
