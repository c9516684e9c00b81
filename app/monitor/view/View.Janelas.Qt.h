#pragma once

class QWidget;

// Moves a top-level window, keeping its size, so that its lower right corner (frame included)
// is the lower right corner of its screen's work area, above the taskbar.
void PoeNoCantoDaAreaDeTrabalho(QWidget& pJanela);

// Busy cursor over a window, or its normal one again.
void CursorOcupadoSobre(QWidget& pJanela, bool pOcupado);
