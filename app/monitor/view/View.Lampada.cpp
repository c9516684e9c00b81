/*
 * Paints a centred circle and repaints only when SetCor brings a different colour.
 */
#include "View.Lampada.h"

#include <QPainter>

TShapeCirculo::TShapeCirculo(QWidget* pai) : QWidget(pai) {}

void TShapeCirculo::SetCor(const QColor& cor) {
  if (cor == vCor) return;
  vCor = cor;
  update();
}

void TShapeCirculo::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(Qt::black, 1));
  p.setBrush(vCor);
  // Leaves room for the outline: a 25 pixel square gives a circle of 23.
  const int lado = qMin(width(), height()) - 2;
  p.drawEllipse(QRect((width() - lado) / 2, (height() - lado) / 2, lado, lado));
}
