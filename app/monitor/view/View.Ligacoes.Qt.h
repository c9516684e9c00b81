#pragma once

class TfrmPainel;
class TfrmPainelView;
class TTemporizadoresPainel;

// Hands every tick of the panel's timers to the panel's controller.
void LigaTemporizadores(TTemporizadoresPainel& pTemporizadores, TfrmPainel& pPainel);

// Hands every event of the panel's window to the panel's controller.
void LigaPainel(TfrmPainelView& pJanela, TfrmPainel& pPainel);
