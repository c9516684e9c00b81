/*
 * Paints the tray, window and button pictures with QPainter when they are asked for. A tray index
 * or an issuer state is first turned into a colour, and both paths then share IconeDaCor, so the
 * pictures differ only in their dot. Button pictures are drawn at one fixed size. Nothing is
 * cached: each call paints anew.
 */
#include "View.Icones.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

// A monitor screen with a coloured status dot: what Oriel is, and how the issuer is doing.
QPixmap DesenhaBandeja(int lado, const QColor& estado) {
  QPixmap imagem(lado, lado);
  imagem.fill(Qt::transparent);
  QPainter p(&imagem);
  p.setRenderHint(QPainter::Antialiasing);
  // Coordinates are laid out on a 16 by 16 grid and scaled by u. At 48 pixels u is 3, so the dot
  // runs from 25.5 to 46.5.
  const qreal u = lado / 16.0;
  p.setPen(QPen(QColor("#d8dde2"), u));
  p.setBrush(QColor("#34404c"));
  p.drawRoundedRect(QRectF(1 * u, 2 * u, 13 * u, 9 * u), u, u);
  p.drawLine(QPointF(7.5 * u, 11 * u), QPointF(7.5 * u, 13 * u));
  p.drawLine(QPointF(4.5 * u, 13.5 * u), QPointF(10.5 * u, 13.5 * u));
  // The dark outline keeps the dot apart from the screen it partly covers.
  p.setPen(QPen(QColor("#101418"), u * 0.8));
  p.setBrush(estado);
  p.drawEllipse(QRectF(8.5 * u, 7.5 * u, 7 * u, 7 * u));
  return imagem;
}

QPixmap DesenhaBotao(TImagemBotao imagem) {
  constexpr int lado = 16;
  QPixmap pixmap(lado, lado);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  switch (imagem) {
    case TImagemBotao::Confirmar: {
      p.setPen(QPen(QColor("#5cc25c"), 2.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
      QPainterPath visto;
      visto.moveTo(3, 8.5);
      visto.lineTo(6.5, 12);
      visto.lineTo(13, 4);
      p.drawPath(visto);
      break;
    }
    case TImagemBotao::Cancelar:
      p.setPen(QPen(QColor("#e05a5a"), 2.4, Qt::SolidLine, Qt::RoundCap));
      p.drawLine(QPointF(4, 4), QPointF(12, 12));
      p.drawLine(QPointF(12, 4), QPointF(4, 12));
      break;
    case TImagemBotao::Testar:
      // Two arrows exchanging: a round trip to the issuer.
      p.setPen(QPen(QColor("#6fa8dc"), 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
      p.drawLine(QPointF(2, 5.5), QPointF(13, 5.5));
      p.drawLine(QPointF(10, 2.5), QPointF(13, 5.5));
      p.drawLine(QPointF(14, 10.5), QPointF(3, 10.5));
      p.drawLine(QPointF(6, 13.5), QPointF(3, 10.5));
      break;
  }
  return pixmap;
}

QColor CorDoIcone(int indice) {
  switch (indice) {
    case kIconeOnLine:
      return QColor("#2ecc40");
    case kIconeIndisponivel:
      return QColor("#e53935");
    // Grey serves kIconeIniciando and also any index outside the known ones.
    default:
      return QColor("#9e9e9e");
  }
}

// States that share a colour with a tray index take it from CorDoIcone, so both kinds of icon
// change together.
QColor CorDaSituacao(TSituacaoEmissor situacao) {
  switch (situacao) {
    case TSituacaoEmissor::OnLine:
      return CorDoIcone(kIconeOnLine);
    case TSituacaoEmissor::Contingencia:
      return QColor("#ffb300");
    case TSituacaoEmissor::Atualizando:
    case TSituacaoEmissor::Reiniciando:
      return QColor("#42a5f5");
    case TSituacaoEmissor::ForaDoAr:
    case TSituacaoEmissor::CredenciaisRecusadas:
    case TSituacaoEmissor::PortaOcupada:
      return CorDoIcone(kIconeIndisponivel);
    case TSituacaoEmissor::ParadoPeloOperador:
      return QColor("#5d6d7e");
    // The starting states leave the switch for the grey below. With no default label, a compiler
    // can warn when a new state is not handled.
    case TSituacaoEmissor::Iniciando:
    case TSituacaoEmissor::IniciandoEmissor:
      break;
  }
  return CorDoIcone(kIconeIniciando);
}

QIcon IconeDaCor(const QColor& cor) {
  QIcon icone;
  // Several sizes let the icon pick a close one instead of scaling a single drawing, which would
  // blur the thin lines.
  for (int lado : {16, 22, 32, 48}) icone.addPixmap(DesenhaBandeja(lado, cor));
  return icone;
}

}  // namespace

QIcon IconeBandeja(int indice) { return IconeDaCor(CorDoIcone(indice)); }

QIcon IconeSituacao(TSituacaoEmissor situacao) { return IconeDaCor(CorDaSituacao(situacao)); }

QIcon ImagemBotao(TImagemBotao imagem) { return QIcon(DesenhaBotao(imagem)); }
