/*
 * Turns Terminate into Qt's request to leave the event loop.
 */
#include "View.Aplicacao.Qt.h"

#include <QCoreApplication>

void TAplicacaoQt::Terminate() { QCoreApplication::quit(); }
