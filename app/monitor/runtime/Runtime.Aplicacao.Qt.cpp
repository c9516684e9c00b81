#include "Runtime.Aplicacao.Qt.h"

#include <QCoreApplication>

// exit, not quit: quit first asks every window to close, and the panel's window never closes.
void TAplicacaoQt::Terminate() { QCoreApplication::exit(0); }
