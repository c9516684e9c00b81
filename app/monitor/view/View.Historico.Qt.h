#pragma once

#include <QDialog>
#include <vector>

#include "Util.HistoricoEventos.h"

class QTableWidget;

// The "Histórico" window: yesterday's and today's events, newest first, one per row.
class TfrmHistorico : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmHistorico(QWidget* pai = nullptr);
  void Exibe(const std::vector<TLinhaHistorico>& pLinhas);

 private:
  QTableWidget* vGrade;
};
