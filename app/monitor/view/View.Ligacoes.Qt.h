#pragma once

class TAvisosDaExecucao;
class TfrmHistorico;
class TfrmPainel;
class TfrmPainelView;
class TLogArquivo;

// Hands every event of the panel's window to the panel's controller.
void LigaPainel(TfrmPainelView& pJanela, TfrmPainel& pPainel);

// The tray menu's About box and event history.
void LigaInformacoes(TfrmPainelView& pJanela, TfrmPainel& pPainel, TAvisosDaExecucao& pAvisos,
                     TfrmHistorico& pHistorico, TLogArquivo& pLog);
