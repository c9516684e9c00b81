/*
 * Turns reports of status checks, issuer starts and stops, and finished updates into events
 * through the detector, and passes them to the history and the notifier under one mutex, which
 * also covers the stored update outcome.
 */
#include "Controller.Avisos.h"

TAvisosOriel::TAvisosOriel(INotificador* pNotificador, THistoricoEventos& pHistorico, const Clock& pRelogio)
    : vNotificador(pNotificador), vHistorico(pHistorico), vRelogio(pRelogio) {}

// The callable runs with vMutex held, so it may use vDetector and vUltimaAtualizacao without
// locking; taking the lock again in it would deadlock, as std::mutex is not recursive.
template <class Detecta>
void TAvisosOriel::Publica(Detecta pDetecta) {
  std::lock_guard lock(vMutex);
  for (const TEventoOriel& evento : pDetecta()) {
    vHistorico.Registra(evento.Fato);
    if (evento.Notifica && vNotificador) vNotificador->Notifica(evento);
  }
}

void TAvisosOriel::StatusVerificado(const TVerificacaoStatus& pVerificacao) {
  Publica([&] { return vDetector.StatusVerificado(pVerificacao, vRelogio.Today()); });
}

void TAvisosOriel::EmissorIniciadoPeloOriel() {
  Publica([&] { return vDetector.EmissorIniciadoPeloOriel(); });
}

void TAvisosOriel::AtualizacaoConcluida(const TAtualizacaoConcluida& pAtualizacao) {
  Publica([&] {
    std::vector<TEventoOriel> eventos = vDetector.AtualizacaoConcluida(pAtualizacao);
    // An update that yields no events keeps the earlier outcome; of several events, the last one's
    // text stays.
    if (!eventos.empty()) vUltimaAtualizacao = eventos.back().Fato;
    return eventos;
  });
}

void TAvisosOriel::EmissorFinalizadoPeloOperador() {
  Publica([&] { return vDetector.ParadoPeloOperador(); });
}

void TAvisosOriel::OrielIniciado(const std::string& pVersao) {
  std::lock_guard lock(vMutex);
  vHistorico.Registra("Oriel iniciado, versão " + pVersao + ".");
}

void TAvisosOriel::OrielEncerrado() {
  std::lock_guard lock(vMutex);
  vHistorico.Registra("Oriel encerrado.");
}

std::string TAvisosOriel::UltimaAtualizacao() {
  std::lock_guard lock(vMutex);
  return vUltimaAtualizacao;
}
