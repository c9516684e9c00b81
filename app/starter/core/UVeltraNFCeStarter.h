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
  // throws and never waits for the issuer. `Sender` is the service module that runs the handler,
  // this object itself; the handler does not need it.
  void ServiceExecute(const TVeltraNFCeStarter* Sender = nullptr);
  void ServiceExecute(const TVeltraNFCeStarter& Sender) { ServiceExecute(&Sender); }

 private:
  TLogArquivo& vLog;
  std::string vPastaAplicacao;
};
