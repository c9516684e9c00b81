/*
 * Shows a list of events in a read-only table of two columns, moment and text. The dialog is built
 * once, and Exibe refills the table and brings the window to the front, so repeated calls reuse
 * it.
 */
#include "View.Historico.Qt.h"

#include <QHeaderView>
#include <QTableWidget>
#include <QVBoxLayout>

TfrmHistorico::TfrmHistorico(QWidget* pai) : QDialog(pai) {
  setObjectName(QStringLiteral("frmHistorico"));
  setWindowTitle(QString::fromUtf8("Histórico de eventos - ontem e hoje"));
  resize(760, 360);
  vGrade = new QTableWidget(0, 2, this);
  vGrade->setObjectName(QStringLiteral("grdHistorico"));
  vGrade->setHorizontalHeaderLabels({QStringLiteral("Momento"), QStringLiteral("Evento")});
  vGrade->verticalHeader()->hide();
  vGrade->setEditTriggers(QAbstractItemView::NoEditTriggers);
  vGrade->setSelectionBehavior(QAbstractItemView::SelectRows);
  vGrade->setWordWrap(false);
  vGrade->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
  vGrade->horizontalHeader()->setStretchLastSection(true);
  auto* leiaute = new QVBoxLayout(this);
  leiaute->addWidget(vGrade);
}

// Rows must exist before setItem can fill them. The table owns its items and deletes those it
// replaces or cuts off.
void TfrmHistorico::Exibe(const std::vector<TLinhaHistorico>& pLinhas) {
  vGrade->setRowCount(static_cast<int>(pLinhas.size()));
  int linha = 0;
  // Reading backwards puts the last entry on top: of three, pLinhas[2] lands in row 0.
  for (auto evento = pLinhas.rbegin(); evento != pLinhas.rend(); ++evento, ++linha) {
    vGrade->setItem(linha, 0, new QTableWidgetItem(QString::fromStdString(evento->Momento)));
    auto* texto = new QTableWidgetItem(QString::fromStdString(evento->Texto));
    texto->setToolTip(texto->text());
    vGrade->setItem(linha, 1, texto);
  }
  show();
  raise();
  activateWindow();
}
