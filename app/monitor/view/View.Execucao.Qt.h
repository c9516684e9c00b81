#pragma once

class QApplication;

// Oriel with its window: style, panel, settings dialog, message boxes and tray icon. Returns
// when the application has been told to end and the panel's workers have finished.
void ExecutaComTela(QApplication& pAplicacao);

// Oriel without any display: the panel's checks, starts and stop requests run all the same, no
// box is shown, and one line on standard error says so and where the log is.
void ExecutaSemTela();
