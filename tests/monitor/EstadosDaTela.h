#pragma once

#include <ostream>
#include <string>

#include "Interface.Painel.h"

// The rows of the panel's table of display states, for tests that compare the whole display:
// lamp, label, start button's caption, start, stop and refresh buttons enabled, tray icon.

inline const TEstadoTela kTelaOnLine{TCorLampada::Verde, "Veltra NFC-e On-Line", "Em execução", false, true, true, 2};
inline const TEstadoTela kTelaIndisponivel{
    TCorLampada::Vermelho, "Veltra NFC-e Indisponível", "Executar", true, false, true, 1};

// Unavailable while the start of the issuer is under way: start is not offered twice.
inline const TEstadoTela kTelaIniciandoEmissor{
    TCorLampada::Vermelho, "Veltra NFC-e Indisponível", "Executar", false, false, true, 1};

// Starting leaves the start button's caption and the refresh button as they were.
inline TEstadoTela TelaIniciando(const std::string& pCaptionExecutar, bool pAtualizarHabilitado) {
  return {TCorLampada::Cinza, "Iniciando sistema... Aguarde!", pCaptionExecutar, false, false, pAtualizarHabilitado, 0};
}

// At creation: starting, with the refresh button still disabled.
inline const TEstadoTela kTelaDaCriacao = TelaIniciando("Executar", false);

// Every field by name, so that a failed comparison shows both displays readably.
inline void PrintTo(const TEstadoTela& pEstado, std::ostream* pSaida) {
  const char* lampada = pEstado.Lampada == TCorLampada::Cinza   ? "Cinza"
                        : pEstado.Lampada == TCorLampada::Verde ? "Verde"
                                                                : "Vermelho";
  *pSaida << std::boolalpha << "{Lampada: " << lampada << ", TextoStatusAPI: \"" << pEstado.TextoStatusAPI
          << "\", CaptionExecutar: \"" << pEstado.CaptionExecutar
          << "\", ExecutarHabilitado: " << pEstado.ExecutarHabilitado
          << ", FinalizarAPIHabilitado: " << pEstado.FinalizarAPIHabilitado
          << ", AtualizarHabilitado: " << pEstado.AtualizarHabilitado << ", IconeBandeja: " << pEstado.IconeBandeja
          << "}";
}
