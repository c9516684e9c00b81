/*
 * Places a window in the corner of its work area and switches its busy cursor.
 */
#include "View.Janelas.Qt.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

void PoeNoCantoDaAreaDeTrabalho(QWidget& pJanela) {
  QScreen* tela = pJanela.screen() ? pJanela.screen() : QGuiApplication::primaryScreen();
  if (!tela) return;
  const QRect area = tela->availableGeometry();
  const QSize total = pJanela.size() + (pJanela.frameGeometry().size() - pJanela.geometry().size());
  // QRect::right() is left + width - 1, hence the + 1: in an area 1920 wide from 0, an 800 wide
  // frame goes to x = 1120.
  pJanela.move(area.right() + 1 - total.width(), area.bottom() + 1 - total.height());
}

void CursorOcupadoSobre(QWidget& pJanela, bool pOcupado) {
  if (pOcupado)
    pJanela.setCursor(Qt::WaitCursor);
  else
    pJanela.unsetCursor();
}
