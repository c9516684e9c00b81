#include "View.Sobre.Qt.h"

#include <QMessageBox>

void ExibeSobre(QWidget* pPai, const TDadosSobre& pDados) {
  QMessageBox caixa(pPai);
  caixa.setObjectName(QStringLiteral("frmSobre"));
  caixa.setWindowTitle(QStringLiteral("Sobre o Oriel"));
  caixa.setIcon(QMessageBox::Information);
  caixa.setText(QString::fromStdString(TextoSobre(pDados)));
  // Paths are there to be copied into a support request.
  caixa.setTextInteractionFlags(Qt::TextSelectableByMouse);
  caixa.setStandardButtons(QMessageBox::Ok);
  caixa.exec();
}
