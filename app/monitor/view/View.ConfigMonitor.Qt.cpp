/*
 * Builds the settings dialog from fixed positions and turns what the operator does into signals
 * and key callbacks. Clicks, the close button and the log box come out as signals, while keys go
 * through an event filter to AoTeclar. The dialog doesn't close itself on OK or Cancel: it stays
 * open until Fecha is called with a result.
 */
#include "View.ConfigMonitor.Qt.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTimer>

#include "View.Icones.h"
#include "View.Janelas.Qt.h"
#include "View.Teclas.Qt.h"

// CustomizeWindowHint drops the default title bar buttons, leaving the title and the close button
// that are asked for by name.
TfrmConfiguracoesView::TfrmConfiguracoesView(QWidget* pai)
    : QDialog(pai, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                       Qt::MSWindowsFixedSizeDialogHint) {
  setObjectName(QStringLiteral("frmConfiguracoes"));
  setWindowTitle(QStringLiteral("Configurações"));
  setFont(QFont(QStringLiteral("Tahoma"), 8));
  // The positions below are absolute and rely on this size. Across, the Cancel button ends at 328
  // + 85 = 413, level with the group box at 8 + 405, which leaves 8 of the 421 free.
  setFixedSize(kLargura, kAltura);
  setModal(true);

  grpAPI = new QGroupBox(QStringLiteral("Comunicação com o Veltra NFC-e"), this);
  grpAPI->setObjectName(QStringLiteral("grpAPI"));
  grpAPI->setGeometry(8, 6, 405, 128);

  Label1 = new QLabel(QStringLiteral("Endereço (ex: ") + QString::fromLatin1(kExemploEnderecoAPI), grpAPI);
  Label1->setObjectName(QStringLiteral("Label1"));
  Label1->setGeometry(17, 22, 371, 16);

  edtEnderecoAPI = new QLineEdit(grpAPI);
  edtEnderecoAPI->setObjectName(QStringLiteral("edtEnderecoAPI"));
  edtEnderecoAPI->setGeometry(17, 40, 371, 23);

  chkGerarLog = new QCheckBox(QStringLiteral("Gerar Log"), grpAPI);
  chkGerarLog->setObjectName(QStringLiteral("chkGerarLog"));
  chkGerarLog->setGeometry(17, 74, 150, 20);

  btnTestaConexao = new QPushButton(ImagemBotao(TImagemBotao::Testar), QStringLiteral("Testar Comunicação"), grpAPI);
  btnTestaConexao->setObjectName(QStringLiteral("btnTestaConexao"));
  btnTestaConexao->setGeometry(238, 92, 150, 27);

  btnOK = new QPushButton(ImagemBotao(TImagemBotao::Confirmar), QStringLiteral("OK"), this);
  btnOK->setObjectName(QStringLiteral("btnOK"));
  btnOK->setGeometry(237, 142, 85, 27);

  btnCancelar = new QPushButton(ImagemBotao(TImagemBotao::Cancelar), QStringLiteral("Cancelar"), this);
  btnCancelar->setObjectName(QStringLiteral("btnCancelar"));
  btnCancelar->setGeometry(328, 142, 85, 27);

  // Enter and Escape follow the dialog's own rules, not a default button.
  for (QPushButton* botao : {btnTestaConexao, btnOK, btnCancelar}) {
    // Buttons in a QDialog are auto-default unless told otherwise, and Enter would then click one
    // of them.
    botao->setAutoDefault(false);
    botao->setDefault(false);
  }
  setTabOrder(edtEnderecoAPI, chkGerarLog);
  setTabOrder(chkGerarLog, btnTestaConexao);
  setTabOrder(btnTestaConexao, btnOK);
  setTabOrder(btnOK, btnCancelar);

  // The dialog sees every key before its controls do.
  for (QWidget* controle : findChildren<QWidget*>()) controle->installEventFilter(this);
  // The dialog filters its own events too, for keys that come while no control has the focus.
  // Controls added after this point would escape the filter.
  installEventFilter(this);

  connect(btnOK, &QPushButton::clicked, this, &TfrmConfiguracoesView::OKClicado);
  connect(btnCancelar, &QPushButton::clicked, this, &TfrmConfiguracoesView::CancelarClicado);
  connect(btnTestaConexao, &QPushButton::clicked, this, &TfrmConfiguracoesView::TestaConexaoClicado);
  // Also when the box is filled from the file: the controller knows when it is loading.
  connect(chkGerarLog, &QCheckBox::toggled, this, &TfrmConfiguracoesView::GerarLogClicado);
}

std::string TfrmConfiguracoesView::EnderecoAPI() const { return edtEnderecoAPI->text().toStdString(); }

void TfrmConfiguracoesView::DefineEnderecoAPI(const std::string& pEndereco) {
  edtEnderecoAPI->setText(QString::fromStdString(pEndereco));
}

bool TfrmConfiguracoesView::GerarLog() const { return chkGerarLog->isChecked(); }

// The box emits toggled only when its state changes, so setting the value it already has reports
// nothing.
void TfrmConfiguracoesView::DefineGerarLog(bool pMarcado) { chkGerarLog->setChecked(pMarcado); }

void TfrmConfiguracoesView::CursorOcupado(bool pOcupado) { CursorOcupadoSobre(*this, pOcupado); }

void TfrmConfiguracoesView::MoveParaCantoDaAreaDeTrabalho() { PoeNoCantoDaAreaDeTrabalho(*this); }

void TfrmConfiguracoesView::FocaEnderecoAPI() {
  // A call before the dialog is on screen does nothing, because the edit isn't visible yet.
  if (edtEnderecoAPI->isEnabled() && edtEnderecoAPI->isVisible()) edtEnderecoAPI->setFocus(Qt::OtherFocusReason);
}

void TfrmConfiguracoesView::FocaProximoControle() { focusNextChild(); }

// Goes through done, which hides the dialog and ends exec with the result. The overridden reject
// couldn't do it, since it only emits a signal.
void TfrmConfiguracoesView::Fecha(TResultadoModal pResultado) {
  done(pResultado == TResultadoModal::OK ? QDialog::Accepted : QDialog::Rejected);
}

void TfrmConfiguracoesView::showEvent(QShowEvent* evento) {
  QDialog::showEvent(evento);
  // Spontaneous show events come from the window system, as when a minimised window is restored.
  // Only a showing by the program reports Exibido and places the dialog again.
  if (evento->spontaneous()) return;
  emit Exibido();
  // The frame is known only once the window manager has decorated the dialog: place it again.
  QTimer::singleShot(0, this, &TfrmConfiguracoesView::MoveParaCantoDaAreaDeTrabalho);
}

bool TfrmConfiguracoesView::eventFilter(QObject* objeto, QEvent* evento) {
  // AoTeclar is empty until someone assigns it, and calling an empty std::function throws.
  if (evento->type() == QEvent::KeyPress && AoTeclar) {
    const TTecla tecla = TeclaDe(*static_cast<QKeyEvent*>(evento));
    // Keys that map to Outra never reach the callback. When the callback returns false, the key
    // goes on to the control as usual.
    if (tecla != TTecla::Outra && AoTeclar(tecla)) return true;
  }
  return QDialog::eventFilter(objeto, evento);
}

// QDialog also calls this for Escape. As the base method isn't called, the dialog stays open until
// the receiver of the signal decides to call Fecha.
void TfrmConfiguracoesView::reject() {
  // The title bar's close button counts as Cancel.
  emit CancelarClicado();
}
