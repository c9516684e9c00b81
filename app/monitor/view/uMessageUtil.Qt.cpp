/*
 * Turns a message kind and its text into a modal Qt box and gives the answer back as a bool.
 * AparenciaDe picks the icon and caption, and Exibe builds and runs the box with them. The focus
 * methods reach their control through a QPointer, which becomes null when the widget is destroyed,
 * so both test it first.
 */
#include "uMessageUtil.Qt.h"

#include <QApplication>
#include <QAbstractButton>
#include <QMessageBox>

namespace {

struct TAparencia {
  QMessageBox::Icon icone;
  const char* titulo;
};

TAparencia AparenciaDe(TTipoMensagem pTipo) {
  switch (pTipo) {
    case TTipoMensagem::Alerta:
      return {QMessageBox::Warning, "Aviso"};
    case TTipoMensagem::Erro:
      return {QMessageBox::Critical, "Erro"};
    case TTipoMensagem::Informacao:
      return {QMessageBox::Information, "Informação"};
    case TTipoMensagem::Pergunta:
      return {QMessageBox::Question, "Confirmação"};
  }
  return {QMessageBox::NoIcon, ""};
}

}  // namespace

bool TMessageBackendQt::Exibe(TTipoMensagem pTipo, const std::string& pTexto, TBotaoMensagem pBotaoPadrao) {
  const TAparencia aparencia = AparenciaDe(pTipo);
  QMessageBox caixa(aparencia.icone, QString::fromUtf8(aparencia.titulo),
                    QString::fromStdString(pTexto).replace(QLatin1Char('\r'), QLatin1Char('\n')), QMessageBox::NoButton,
                    QApplication::activeWindow());
  caixa.setTextFormat(Qt::PlainText);
  if (pTipo == TTipoMensagem::Pergunta) {
    // The buttons must be added before they are relabelled, because button() gives null for one
    // the box lacks. Escape or closing the window counts as No and returns false.
    caixa.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    caixa.button(QMessageBox::Yes)->setText(QStringLiteral("Sim"));
    caixa.button(QMessageBox::No)->setText(QStringLiteral("Não"));
    caixa.setDefaultButton(pBotaoPadrao == TBotaoMensagem::Sim ? QMessageBox::Yes : QMessageBox::No);
    return caixa.exec() == QMessageBox::Yes;
  }
  caixa.setStandardButtons(QMessageBox::Ok);
  caixa.exec();
  return true;
}

bool TComponenteFocoQt::PodeReceberFoco() const {
  return vControle && vControle->isVisible() && vControle->isEnabled() && vControle->focusPolicy() != Qt::NoFocus;
}

void TComponenteFocoQt::RecebeFoco() {
  if (vControle) vControle->setFocus(Qt::OtherFocusReason);
}
