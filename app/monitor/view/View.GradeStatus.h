#pragma once

#include <QAbstractTableModel>
#include <QStyledItemDelegate>
#include <vector>

#include "Model.SituacaoEmissor.h"
#include "Model.StatusFiliais.h"

// The branch rows as the status grid shows them: the visible columns of the panel, their texts
// and colours as the panel's model gives them. Read-only.
class TModeloGradeStatus : public QAbstractTableModel {
  Q_OBJECT
 public:
  using QAbstractTableModel::QAbstractTableModel;

  void SetLinhas(std::vector<TLinhaStatusFilial> linhas);
  // Today's date for the certificates' colours, and whether the rows are older than the last check.
  void SetSituacao(const TFatosSituacao& fatos);

  int rowCount(const QModelIndex& pai = QModelIndex()) const override;
  int columnCount(const QModelIndex& pai = QModelIndex()) const override;
  QVariant data(const QModelIndex& indice, int papel = Qt::DisplayRole) const override;
  QVariant headerData(int secao, Qt::Orientation orientacao, int papel = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& indice) const override;

 private:
  std::vector<TLinhaStatusFilial> vLinhas;
  TFatosSituacao vFatos;
};

// Draws a coloured cell in its colour also on the selected row, where the selection's text colour
// would otherwise hide what the colour says.
class TDelegadoCorDaCelula : public QStyledItemDelegate {
  Q_OBJECT
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

 protected:
  void initStyleOption(QStyleOptionViewItem* opcao, const QModelIndex& indice) const override;
};
