/*
 * Keeps the current row and passes the timer switches on to the real timers.
 */
#include "Runtime.PainelSemTela.h"

#include "Runtime.Temporizadores.Qt.h"

void TPainelSemTela::ExibeGrid(const std::vector<TLinhaStatusFilial>& pLinhas, int pLinhaSelecionada) {
  // An empty grid resets the row to 0, whatever selection came with it.
  vLinhaAtual = pLinhas.empty() ? 0 : pLinhaSelecionada;
}

void TPainelSemTela::HabilitaTmrStatus(bool pHabilitado) { vTemporizadores.HabilitaTmrStatus(pHabilitado); }

void TPainelSemTela::HabilitaTmrFinalizaEmissor(bool pHabilitado) {
  vTemporizadores.HabilitaTmrFinalizaEmissor(pHabilitado);
}
