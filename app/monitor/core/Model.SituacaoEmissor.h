#pragma once

#include <chrono>
#include <string>

#include "Model.EventosOriel.h"
#include "foundation/Util.DateTime.h"

// The issuer's state as the operator is told it, in the window, the tray icon and its tooltip.
enum class TSituacaoEmissor {
  Iniciando,             // no check has finished yet
  OnLine,                // answered, every branch emitting normally
  Contingencia,          // answered, some branch in off-line contingency
  ForaDoAr,              // no answer
  IniciandoEmissor,      // Oriel or the operator just started it; not answering yet
  Atualizando,           // an update cycle is replacing a program
  Reiniciando,           // the update cycle is starting the swapped issuer again
  ParadoPeloOperador,    // the operator stopped it
  CredenciaisRecusadas,  // it answers, but refuses the credentials of Implantacao.ini [API]
  PortaOcupada,          // another account's program holds its port
};

// What the panel knows when it draws its state.
struct TFatosSituacao {
  bool Verificado = false;  // some check has finished
  bool Respondeu = false;   // the last check was answered
  int FiliaisEmContingencia = 0;
  bool IniciandoEmissor = false;
  bool Atualizando = false;
  bool Reiniciando = false;
  std::chrono::seconds PausaReinicio{0};  // the update cycle's pause before its next start
  bool ParadoPeloOperador = false;
  TDiagnosticoEmissor Diagnostico;
  TDateTime UltimaVerificacao = 0;  // the end of the last check; 0 before any
  TDateTime UltimaResposta = 0;     // the end of the last answered check; 0 before any

  bool operator==(const TFatosSituacao&) const = default;
};

TSituacaoEmissor SituacaoDe(const TFatosSituacao& pFatos);

// One line beside the state label: what is going on and, where there is something to do, what.
std::string TextoSituacao(const TFatosSituacao& pFatos);

// The tray icon's tooltip: Oriel's name, the state in a few words and the last check's time.
std::string DicaBandejaSituacao(const TFatosSituacao& pFatos);

// The grid's rows come from an answer older than the last check: the issuer stopped answering.
inline bool LinhasDesatualizadas(const TFatosSituacao& pFatos) {
  return pFatos.Verificado && !pFatos.Respondeu && pFatos.UltimaResposta > 0;
}

// A few words for the state ("on-line", "fora do ar"...).
std::string NomeSituacao(TSituacaoEmissor pSituacao);
