/*
 * Serves the status grid from a vector of branch rows and one set of facts about the issuer. Every
 * answer of data() is worked out on request from the row, the column's field name and those facts,
 * so no text or colour is cached. SetLinhas replaces the rows and resets the model, while
 * SetSituacao keeps them and only tells the views to ask again. Colour, font and tooltip use the
 * same staleness test, so they agree on whether the rows are old. The delegate reads the colour
 * back for selected rows.
 */
#include "View.GradeStatus.h"

#include <QColor>
#include <QFont>
#include <QString>

namespace {

QString Texto(std::string_view texto) { return QString::fromUtf8(texto.data(), static_cast<qsizetype>(texto.size())); }

QVariant CorDe(TCorTextoCelula cor) {
  switch (cor) {
    case TCorTextoCelula::Verde:
      return QColor(Qt::green);
    case TCorTextoCelula::Amarelo:
      return QColor(Qt::yellow);
    case TCorTextoCelula::Vermelho:
      return QColor("#ff5252");
    case TCorTextoCelula::Azul:
      return QColor("#64b5f6");
    case TCorTextoCelula::Normal:
      break;
  }
  // An empty value leaves the text colour to the view's palette, so normal cells follow the style.
  return {};
}

// What a cell says in full: its text, cut or not by the column, and for the certificate what its
// date means.
QString DicaDaCelula(const TLinhaStatusFilial& linha, std::string_view campo, const TFatosSituacao& fatos) {
  QString dica = Texto(TextoCelula(linha, campo));
  // Days are counted from the last check, not from the clock; before the first check (0) there is
  // nothing to count from.
  if (campo == "VencimentoCertificado" && fatos.UltimaVerificacao > 0) {
    if (const auto dias = DiasParaVencimento(linha.VencimentoCertificado, fatos.UltimaVerificacao)) {
      // Only a negative count is expired: -1 gets the first text, while 0 goes on to the renewal
      // test.
      if (*dias < 0)
        dica += QString::fromUtf8(" — vencido: a filial não emite até um certificado válido ser instalado");
      else if (*dias <= kDiasAvisoCertificado)
        dica += QString::fromUtf8(" — vence em %1 dia(s): providencie a renovação").arg(*dias);
    }
  }
  if (LinhasDesatualizadas(fatos))
    dica += QString::fromUtf8("\nDados da resposta das %1; o emissor não respondeu desde então.")
                .arg(Texto(FormatDateTime("hh:nn:ss", fatos.UltimaResposta)));
  return dica;
}

}  // namespace

void TModeloGradeStatus::SetLinhas(std::vector<TLinhaStatusFilial> linhas) {
  // The reset makes views drop their indexes, and with them the selection, which the caller has to
  // set again.
  beginResetModel();
  vLinhas = std::move(linhas);
  endResetModel();
}

void TModeloGradeStatus::SetSituacao(const TFatosSituacao& fatos) {
  vFatos = fatos;
  // Without rows the last index would be row -1, so an empty grid announces nothing.
  if (!vLinhas.empty()) emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

int TModeloGradeStatus::rowCount(const QModelIndex& pai) const {
  // A table's cells have no children, hence 0 for any valid parent.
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
      // Rows of an old answer say nothing of now: grey, whatever their colours were.
      if (LinhasDesatualizadas(vFatos)) return QColor(Qt::gray);
      return CorDe(CorTextoCelula(linha, campo, vFatos.UltimaVerificacao));
    case Qt::FontRole: {
      if (!LinhasDesatualizadas(vFatos)) return {};
      QFont fonte;
      fonte.setItalic(true);
      return fonte;
    }
    case Qt::ToolTipRole:
      return DicaDaCelula(linha, campo, vFatos);
    default:
      return {};
  }
}

QVariant TModeloGradeStatus::headerData(int secao, Qt::Orientation orientacao, int papel) const {
  if (papel != Qt::DisplayRole && papel != Qt::ToolTipRole) return {};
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
  // The selected row is drawn with HighlightedText, which the base class does not take from the
  // foreground role. Cells with an empty colour do not convert and keep the style's selection
  // colour.
  const QVariant cor = indice.data(Qt::ForegroundRole);
  if (cor.canConvert<QColor>()) opcao->palette.setColor(QPalette::HighlightedText, cor.value<QColor>());
}
