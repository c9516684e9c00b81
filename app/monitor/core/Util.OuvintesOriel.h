#pragma once

#include <vector>

#include "Interface.Ouvinte.h"

// Hands every event to each observer attached, in the order they were attached. Observers are
// attached at the composition, before any controller runs; attaching is not safe once events flow.
// An observer that fails does not keep the event from the others: once all of them had it, the
// first failure is raised again for the caller to report.
class TOuvintesOriel final : public IOuvinteOriel {
 public:
  void Adiciona(IOuvinteOriel& pOuvinte) { vOuvintes.push_back(&pOuvinte); }

  void StatusVerificado(const TVerificacaoStatus& pVerificacao) override;
  void EmissorIniciadoPeloOriel() override;
  void AtualizacaoConcluida(const TAtualizacaoConcluida& pAtualizacao) override;
  void EmissorFinalizadoPeloOperador() override;

 private:
  template <class Aviso>
  void AvisaTodos(Aviso pAviso);

  std::vector<IOuvinteOriel*> vOuvintes;
};

// An observer that takes every event and does nothing: for controllers nobody watches.
IOuvinteOriel& NenhumOuvinte();
