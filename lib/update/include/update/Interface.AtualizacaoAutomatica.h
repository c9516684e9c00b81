#pragma once

#include <string>

// The update operations Oriel's update cycle uses, so that its controller can be driven by a
// scripted service in tests.
class IAtualizacaoAutomatica {
 public:
  virtual ~IAtualizacaoAutomatica() = default;

  // Looks up the published version of a product and downloads and unpacks a newer one into VERSOES_N.
  virtual void VerificaAtualizacao(int pCodCategoria, const std::string& pVersaoLocal, const std::string& pComplemento,
                                   bool pRealizarDownload) = 0;
  // True when a newer copy of the executable waits in VERSOES_N beside it.
  virtual bool TemNovaVersaoLocalBaixada(const std::string& pCaminhoExeLocal, const std::string& pCaminhoVersoes) = 0;
  // Replaces the executable with the waiting copy; true when it did.
  virtual bool AtualizaVersaoLocalBaixada(const std::string& pCaminhoExeLocal, const std::string& pCaminhoVersoes) = 0;
};
