#pragma once

#include <string>

class TLogArquivo;

// The service that starts the issuer when the machine starts, whether or not Oriel runs.
class TVeltraNFCeStarter {
 public:
  static constexpr const char* kNomeServico = "VeltraNFCeStarter";
  static constexpr const char* kNomeExibicao = "Veltra NFC-e Starter";
  static constexpr const char* kNomeEmissor = "fiscald.exe";

  // `pPastaAplicacao`: the folder the issuer lies in, with its trailing separator.
  TVeltraNFCeStarter(TLogArquivo& pLog, std::string pPastaAplicacao);

  // Starts the issuer from the folder, hidden and detached, and logs the start's result; never
  // throws and never waits for the issuer.
  void ServiceExecute();

 private:
  TLogArquivo& vLog;
  std::string vPastaAplicacao;
};
