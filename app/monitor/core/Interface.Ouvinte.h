#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "Model.EventosOriel.h"
#include "Model.StatusFiliais.h"

// What one status check found.
struct TVerificacaoStatus {
  bool EmissorRespondeu = false;
  std::vector<TDadosStatusFilial> Filiais;        // the branches as answered; empty when none came
  std::chrono::steady_clock::duration Duracao{};  // from the start of the check to its end
  TDiagnosticoEmissor Diagnostico;                // why it did not answer, when the client could tell
};

// How an update of one product ended.
enum class TDesfechoAtualizacao { Instalada, Recusada, Revertida, Falhou };

struct TAtualizacaoConcluida {
  std::string Produto;  // "ATUALIZACAO_API" (the issuer) or "ATUALIZACAO_MNT" (Oriel)
  std::string VersaoAnterior;
  std::string VersaoNova;
  TDesfechoAtualizacao Desfecho = TDesfechoAtualizacao::Falhou;
};

// What Oriel's controllers tell those who watch them: notifications, the event history, metrics.
// Called on worker threads; an observer that draws hands its work to the UI thread itself.
class IOuvinteOriel {
 public:
  virtual ~IOuvinteOriel() = default;
  virtual void StatusVerificado(const TVerificacaoStatus& pVerificacao) = 0;
  virtual void EmissorIniciadoPeloOriel() = 0;
  virtual void AtualizacaoConcluida(const TAtualizacaoConcluida& pAtualizacao) = 0;
  // The operator stopped the issuer (UI thread); only the event history cares.
  virtual void EmissorFinalizadoPeloOperador() {}
};
