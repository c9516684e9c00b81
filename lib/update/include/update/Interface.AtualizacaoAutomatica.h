#pragma once

#include <string>

// The update operations Oriel's update cycle uses, so that its controller can be driven by a
// scripted service in tests.
class IAtualizacaoAutomatica {
 public:
  virtual ~IAtualizacaoAutomatica() = default;

  // Looks up the published version of a product and downloads and unpacks a newer one into VERSOES_N.
  virtual void VerificaAtualizacao(int pCodCategoria, const std::string& pVersaoLocal,
                                   const std::string& pComplemento, bool pRealizarDownload) = 0;
  // True when a newer copy of the executable waits in VERSOES_N beside it.
  virtual bool TemNovaVersaoLocalBaixada(const std::string& pCaminhoExeLocal, const std::string& pCaminhoVersoes) = 0;
  // Replaces the executable with the waiting copy; true when it did.
  virtual bool AtualizaVersaoLocalBaixada(const std::string& pCaminhoExeLocal, const std::string& pCaminhoVersoes) = 0;
  // Puts back the executable that the last installation replaced, kept in VERSOES_OLD; true when
  // the previous executable is in place again.
  virtual bool RestauraVersaoAnterior(const std::string& pCaminhoExeLocal) = 0;
  // Remembers the version of the product last downloaded as bad: it is neither downloaded nor
  // installed again until a newer one is published. Returns that version, empty when none is known.
  virtual std::string RecusaVersaoBaixada(const std::string& pComplemento) = 0;
};
