#pragma once

class TfrmPainel;
class TfrmPainelView;

// Hands every event of the panel's window to the panel's controller.
void LigaPainel(TfrmPainelView& pJanela, TfrmPainel& pPainel);
