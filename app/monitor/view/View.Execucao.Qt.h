#pragma once

class QApplication;
class TServicosOriel;

// Oriel with its window: style, panel, settings dialog, message boxes and tray icon. Returns
// when the application has been told to end and the panel's workers have finished.
void ExecutaComTela(QApplication& pAplicacao, TServicosOriel& pServicos);

// After the Qt GUI application exists: true when it ended up on a platform that shows nothing.
bool AplicacaoSemTela();
