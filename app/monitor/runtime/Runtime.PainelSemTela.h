#pragma once

#include "Interface.Painel.h"

class TTemporizadoresPainel;

// The panel without a display: nothing is drawn, but the timers run, so Oriel keeps watching
// the issuer and starting it.
class TPainelSemTela : public IPainelView {
 public:
  explicit TPainelSemTela(TTemporizadoresPainel& pTemporizadores) : vTemporizadores(pTemporizadores) {}

  void DefineCaption(const std::string&) override {}
  void ExibeEstado(const TEstadoTela&) override {}
  void ExibeStatus(const std::string&) override {}
  void ExibeSituacao(const TFatosSituacao&) override {}
  int LinhaAtual() const override { return vLinhaAtual; }
  void ExibeGrid(const std::vector<TLinhaStatusFilial>& pLinhas, int pLinhaSelecionada) override;
  void CursorJanela(bool) override {}
  void CursorAplicacao(bool) override {}
  void Oculta() override {}
  void Mostra() override {}
  void MoveParaCantoDaAreaDeTrabalho() override {}
  void HabilitaTmrStatus(bool pHabilitado) override;
  void HabilitaTmrFinalizaEmissor(bool pHabilitado) override;

 private:
  TTemporizadoresPainel& vTemporizadores;
  int vLinhaAtual = 0;
};

// Headless there is nobody to answer a dialog: opening it does nothing.
class TDialogoConfiguracoesAusente : public IDialogoConfiguracoes {
 public:
  void ExibeModal() override {}
};
