/*
 * Applies one of the dark themes to the whole application. A theme is a name with nine colours;
 * AplicaEstiloVisual finds it by name, then sets the Fusion style, a palette and a style sheet
 * made from the same colours. The palette colours what Fusion draws by itself, and the sheet adds
 * borders, rounded corners and hover effects.
 */
#include "View.Estilo.h"

#include <QApplication>
#include <QColor>
#include <QPalette>
#include <QStyleFactory>

namespace {

// Colours as "#rrggbb" text, which QColor parses. The table below fills the fields by position, so
// reordering them silently changes which colour goes where.
struct Cores {
  const char* janela;
  const char* base;
  const char* alternada;
  const char* texto;
  const char* textoApagado;
  const char* botao;
  const char* botaoRealce;
  const char* borda;
  const char* selecao;
};

// The name is the key that callers pass to choose the theme.
struct Estilo {
  const char* nome;
  Cores cores;
};

// A new theme needs only a row here. Its colours follow the order of Cores: the first row's window
// is "#2b2f33" and its selection, the last, is "#4f6d8a".
constexpr Estilo kEstilos[] = {
    {kEstiloCharcoalDarkSlate,
     {"#2b2f33", "#23272b", "#2f353b", "#e4e7ea", "#7d858c", "#3b434b", "#4a5560", "#151819", "#4f6d8a"}},
    {kEstiloCarbon,
     {"#1f1f1f", "#161616", "#242424", "#dcdcdc", "#777777", "#333333", "#444444", "#0b0b0b", "#5a5a5a"}},
};

// Spreads nine colours over more palette roles, so several roles share one: button and tooltip
// backgrounds, for instance, or the three darker edge roles, which take the border colour.
QPalette PaletaDe(const Cores& c) {
  QPalette p;
  p.setColor(QPalette::Window, QColor(c.janela));
  p.setColor(QPalette::WindowText, QColor(c.texto));
  p.setColor(QPalette::Base, QColor(c.base));
  p.setColor(QPalette::AlternateBase, QColor(c.alternada));
  p.setColor(QPalette::Text, QColor(c.texto));
  p.setColor(QPalette::Button, QColor(c.botao));
  p.setColor(QPalette::ButtonText, QColor(c.texto));
  p.setColor(QPalette::ToolTipBase, QColor(c.botao));
  p.setColor(QPalette::ToolTipText, QColor(c.texto));
  p.setColor(QPalette::Highlight, QColor(c.selecao));
  p.setColor(QPalette::HighlightedText, QColor("#ffffff"));
  p.setColor(QPalette::Light, QColor(c.botaoRealce));
  p.setColor(QPalette::Mid, QColor(c.borda));
  p.setColor(QPalette::Dark, QColor(c.borda));
  p.setColor(QPalette::Shadow, QColor(c.borda));
  // Must come after the calls above: setColor without a group writes all groups, and would
  // overwrite the dimmed text of disabled controls.
  for (auto papel : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
    p.setColor(QPalette::Disabled, papel, QColor(c.textoApagado));
  return p;
}

// The markers %1 to %9 take the colours in the order of the arguments at the end, which is also
// the field order of Cores. So %6 is the button colour, "#3b434b" in the first theme, and %9 the
// selection colour. A colour added in the middle would renumber every marker after it.
QString FolhaDe(const Cores& c) {
  return QStringLiteral(
             "QPushButton { background: %6; color: %4; border: 1px solid %8; border-radius: 3px;"
             " padding: 3px 10px; }"
             "QPushButton:hover { background: %7; }"
             "QPushButton:pressed { background: %2; }"
             "QPushButton:focus { border: 1px solid %9; }"
             "QPushButton:disabled { color: %5; background: %1; }"
             "QLineEdit { background: %2; color: %4; border: 1px solid %8; padding: 2px;"
             " selection-background-color: %9; }"
             "QLineEdit:focus { border: 1px solid %9; }"
             // No rule for the check box's indicator: one would replace Fusion's drawing, tick and all.
             "QGroupBox { border: 1px solid %8; border-radius: 3px; margin-top: 8px; }"
             "QGroupBox::title { subcontrol-origin: margin; left: 8px; padding: 0 3px; }"
             "QTableView { background: %2; alternate-background-color: %3; color: %4;"
             " gridline-color: %8; border: 1px solid %8; selection-background-color: %9; }"
             "QHeaderView::section { background: %6; color: %4; border: 0; border-right: 1px solid %8;"
             " border-bottom: 1px solid %8; padding: 2px 4px; }"
             "QTableCornerButton::section { background: %6; border: 0; }"
             "QStatusBar { background: %1; color: %4; border-top: 1px solid %8; }"
             "QStatusBar QLabel { padding-left: 4px; }"
             "QStatusBar::item { border: 0; }"
             "QMessageBox, QDialog { background: %1; }")
      .arg(QString::fromLatin1(c.janela), QString::fromLatin1(c.base), QString::fromLatin1(c.alternada),
           QString::fromLatin1(c.texto), QString::fromLatin1(c.textoApagado), QString::fromLatin1(c.botao),
           QString::fromLatin1(c.botaoRealce), QString::fromLatin1(c.borda), QString::fromLatin1(c.selecao));
}

}  // namespace

// The name must match exactly, including case. An unknown name returns false and leaves the
// application's look untouched. The application takes ownership of the style object it is given.
bool AplicaEstiloVisual(QApplication& aplicacao, const QString& nome) {
  for (const Estilo& estilo : kEstilos) {
    if (nome != QLatin1String(estilo.nome)) continue;
    // Fusion draws every control from the palette, so the dark colours reach all of them.
    if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion"))) aplicacao.setStyle(fusion);
    aplicacao.setPalette(PaletaDe(estilo.cores));
    // Set on the application, so it also reaches windows and message boxes created later.
    aplicacao.setStyleSheet(FolhaDe(estilo.cores));
    return true;
  }
  return false;
}
