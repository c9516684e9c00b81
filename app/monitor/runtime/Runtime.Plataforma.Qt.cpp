/*
 * Decides from the environment whether a display is worth trying, and guards the creation of the
 * Qt application with a temporary platform list. TReservaSemTela changes QT_QPA_PLATFORM and the
 * message handler on construction and puts both back on destruction, so the application must be
 * created while it is alive.
 */
#include "Runtime.Plataforma.Qt.h"

#include <QMessageLogContext>
#include <QList>
#include <QtGlobal>

namespace {

constexpr const char* kVariavelPlataforma = "QT_QPA_PLATFORM";

// The first platform asked for, without its arguments ("xcb:foo=1;wayland" gives "xcb").
QByteArray PrimeiraPlataformaPedida() {
  const QByteArray pedidas = qgetenv(kVariavelPlataforma);
  const QList<QByteArray> lista = pedidas.split(';');
  return lista.isEmpty() ? QByteArray() : lista.front().split(':').front();
}

// The display platforms tried, in order, when none is asked for.
QByteArray PlataformasComTela() {
#ifdef Q_OS_WIN
  return "windows";
#else
  // Without DISPLAY an X server is unlikely to answer, so Wayland goes first; the other stays as
  // second choice.
  return qEnvironmentVariableIsEmpty("DISPLAY") ? "wayland;xcb" : "xcb;wayland";
#endif
}

// A message handler is a plain function and can't carry state, so the handler it passes messages
// on to is kept here.
QtMessageHandler tratadorAnterior = nullptr;

// Drops the categories under "qt.qpa", such as "qt.qpa.plugin"; other messages go on to the
// earlier handler.
void CalaPlataforma(QtMsgType pTipo, const QMessageLogContext& pContexto, const QString& pMensagem) {
  if (pContexto.category && QByteArray(pContexto.category).startsWith("qt.qpa")) return;
  if (tratadorAnterior) tratadorAnterior(pTipo, pContexto, pMensagem);
}

}  // namespace

// Compares by prefix, without case or outer spaces, so "minimalegl" counts as showing nothing too.
bool PlataformaSemTela(const QByteArray& pNomePlataforma) {
  const QByteArray nome = pNomePlataforma.trimmed().toLower();
  return nome.isEmpty() || nome.startsWith("offscreen") || nome.startsWith("minimal");
}

bool DeveTentarTela() {
  // A platform asked for outweighs the display variables, and only the first in its list is
  // judged: "offscreen;xcb" means no display.
  if (qEnvironmentVariableIsSet(kVariavelPlataforma) && !qEnvironmentVariableIsEmpty(kVariavelPlataforma))
    return !PlataformaSemTela(PrimeiraPlataformaPedida());
#ifdef Q_OS_WIN
  // Every Windows session has a desktop; the environment says nothing about it.
  return true;
#else
  return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
#endif
}

TReservaSemTela::TReservaSemTela()
    : vTinhaPlataforma(qEnvironmentVariableIsSet(kVariavelPlataforma)), vPlataforma(qgetenv(kVariavelPlataforma)) {
  QByteArray pedidas = vPlataforma;
  if (pedidas.isEmpty()) pedidas = PlataformasComTela();
  // Qt tries the list from left to right, so offscreen comes last: with nothing asked for and
  // DISPLAY set, the value becomes "xcb;wayland;offscreen".
  qputenv(kVariavelPlataforma, pedidas + ";offscreen");
  vTratadorAnterior = qInstallMessageHandler(CalaPlataforma);
  tratadorAnterior = vTratadorAnterior;
}

TReservaSemTela::~TReservaSemTela() {
  qInstallMessageHandler(vTratadorAnterior);
  // A variable that was set but empty is put back empty; one that was absent is removed again.
  if (vTinhaPlataforma)
    qputenv(kVariavelPlataforma, vPlataforma);
  else
    qunsetenv(kVariavelPlataforma);
}
