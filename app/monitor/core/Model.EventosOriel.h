#pragma once

#include <string>

// What happened that the operator should hear of, once, when it happens.
enum class TTipoEvento {
  OrielIniciado,
  OrielEncerrado,
  EmissorForaDoAr,
  EmissorNoAr,
  EmissorReiniciado,
  EmissorParadoPeloOperador,
  ContingenciaIniciada,
  ContingenciaEncerrada,
  CertificadoVencendo,
  CertificadoVencido,
  AtualizacaoInstalada,
  AtualizacaoRecusada,
  AtualizacaoRevertida,
  AtualizacaoFalhou,
  CredenciaisRecusadas,
  PortaDeOutraConta,
};

// Why the issuer gave no answer, when the client could tell.
enum class TFalhaEmissor { Nenhuma, SemResposta, CredenciaisRecusadas, PortaDeOutraConta };

struct TDiagnosticoEmissor {
  TFalhaEmissor Falha = TFalhaEmissor::Nenhuma;
  std::string Detalhe;  // for a port held by another account: who holds it, as the client said

  bool operator==(const TDiagnosticoEmissor&) const = default;
};

struct TEventoOriel {
  TTipoEvento Tipo = TTipoEvento::OrielIniciado;
  std::string Titulo;    // a few words: the notification's summary
  std::string Fato;      // what happened: the history's line
  std::string Acao;      // what the operator should do; empty when nothing
  bool Notifica = true;  // false: only the history keeps it
  bool Grave = false;    // invoicing stops or is at risk

  // The notification's body: the fact, then what to do.
  std::string Corpo() const { return Acao.empty() ? Fato : Fato + " " + Acao; }
  bool operator==(const TEventoOriel&) const = default;
};
