#pragma once

class TfrmPainel;
class TTemporizadoresPainel;

// Hands every tick of the panel's timers to the panel's controller.
void LigaTemporizadores(TTemporizadoresPainel& pTemporizadores, TfrmPainel& pPainel);
