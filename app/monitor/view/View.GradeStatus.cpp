#include "View.GradeStatus.h"

#include <QColor>
#include <QString>

namespace {

QString Texto(std::string_view texto) { return QString::fromUtf8(texto.data(), static_cast<qsizetype>(texto.size())); }

}  // namespace

void TModeloGradeStatus::SetLinhas(std::vector<TLinhaStatusFilial> linhas) {
  beginResetModel();
  vLinhas = std::move(linhas);
  endResetModel();
}

int TModeloGradeStatus::rowCount(const QModelIndex& pai) const {
  return pai.isValid() ? 0 : static_cast<int>(vLinhas.size());
}

int TModeloGradeStatus::columnCount(const QModelIndex& pai) const {
  return pai.isValid() ? 0 : static_cast<int>(kColunasGridStatus.size());
}

QVariant TModeloGradeStatus::data(const QModelIndex& indice, int papel) const {
  if (!indice.isValid() || indice.row() >= rowCount() || indice.column() >= columnCount()) return {};
  const TLinhaStatusFilial& linha = vLinhas[static_cast<size_t>(indice.row())];
  const std::string_view campo = kColunasGridStatus[static_cast<size_t>(indice.column())].Campo;
  switch (papel) {
    case Qt::DisplayRole:
      return Texto(TextoCelula(linha, campo));
    case Qt::ForegroundRole:
      switch (CorTextoCelula(linha, campo)) {
        case TCorTextoCelula::Verde:
          return QColor(Qt::green);
        case TCorTextoCelula::Amarelo:
          return QColor(Qt::yellow);
        case TCorTextoCelula::Normal:
          return {};
      }
      return {};
    default:
      return {};
  }
}

QVariant TModeloGradeStatus::headerData(int secao, Qt::Orientation orientacao, int papel) const {
  if (papel != Qt::DisplayRole) return {};
  if (orientacao == Qt::Vertical) return QString();  // the row indicator carries no numbers
  if (secao < 0 || secao >= columnCount()) return {};
  return Texto(kColunasGridStatus[static_cast<size_t>(secao)].Titulo);
}

Qt::ItemFlags TModeloGradeStatus::flags(const QModelIndex& indice) const {
  if (!indice.isValid()) return Qt::NoItemFlags;
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

void TDelegadoCorDaCelula::initStyleOption(QStyleOptionViewItem* opcao, const QModelIndex& indice) const {
  QStyledItemDelegate::initStyleOption(opcao, indice);
  const QVariant cor = indice.data(Qt::ForegroundRole);
  if (cor.canConvert<QColor>()) opcao->palette.setColor(QPalette::HighlightedText, cor.value<QColor>());
}
