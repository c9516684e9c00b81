#pragma once

#include <string>

// What undoes an installation that did not come up: the executable kept in VERSOES_OLD put back,
// and the version that failed refused from then on.
class IRestauracaoVersao {
 public:
  virtual ~IRestauracaoVersao() = default;

  // Puts VERSOES_OLD/"OLD-" + the executable's name back at `pCaminhoExeLocal` in one rename;
  // true when it is there. One line tells the outcome.
  virtual bool RestauraVersaoAnterior(const std::string& pCaminhoExeLocal) = 0;
  // The version installed last of that product ("ATUALIZACAO_API", "ATUALIZACAO_MNT") is never
  // installed again, nor any lower one; the one before it counts as installed again.
  virtual void RecusaVersaoInstalada(const std::string& pComplemento) = 0;
};
