/*
 * Forwards each kind of event through one shared loop, AvisaTodos, which calls the observers in
 * turn on the caller's thread. A slow observer therefore delays those after it and the caller.
 */
#include "Util.OuvintesOriel.h"

#include <exception>

template <class Aviso>
void TOuvintesOriel::AvisaTodos(Aviso pAviso) {
  std::exception_ptr primeiraFalha;
  for (IOuvinteOriel* ouvinte : vOuvintes) {
    try {
      pAviso(*ouvinte);
    } catch (...) {
      // Later failures are dropped; only the first can be raised again.
      if (!primeiraFalha) primeiraFalha = std::current_exception();
    }
  }
  if (primeiraFalha) std::rethrow_exception(primeiraFalha);
}

void TOuvintesOriel::StatusVerificado(const TVerificacaoStatus& pVerificacao) {
  AvisaTodos([&](IOuvinteOriel& pOuvinte) { pOuvinte.StatusVerificado(pVerificacao); });
}

void TOuvintesOriel::EmissorIniciadoPeloOriel() {
  AvisaTodos([](IOuvinteOriel& pOuvinte) { pOuvinte.EmissorIniciadoPeloOriel(); });
}

void TOuvintesOriel::AtualizacaoConcluida(const TAtualizacaoConcluida& pAtualizacao) {
  AvisaTodos([&](IOuvinteOriel& pOuvinte) { pOuvinte.AtualizacaoConcluida(pAtualizacao); });
}

void TOuvintesOriel::EmissorFinalizadoPeloOperador() {
  AvisaTodos([](IOuvinteOriel& pOuvinte) { pOuvinte.EmissorFinalizadoPeloOperador(); });
}

IOuvinteOriel& NenhumOuvinte() {
  // One object shared by all callers. With no observer attached its loop has nothing to call, so
  // nothing may ever be attached to it.
  static TOuvintesOriel nenhum;
  return nenhum;
}
