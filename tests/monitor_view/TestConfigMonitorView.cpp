/*
 * Exercises the real settings dialog on Qt's offscreen platform, standing in for its controller.
 * Each test gets a fresh dialog, looks its controls up by object name and drives it through its
 * setters, synthetic key events or a modal run. The dialog decides little by itself: keys go to
 * the AoTeclar callback, clicks and closing are reported as signals, and Fecha ends the modal run.
 * Tests of exec therefore queue their action first, because exec blocks until something closes the
 * dialog.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTimer>

#include "AplicacaoOffscreen.h"
#include "View.ConfigMonitor.Qt.h"

namespace {

class ConfigMonitorViewTest : public ::testing::Test {
 protected:
  // Qt needs the application object before any widget. Members are initialised in declaration
  // order, so app has to stay declared above dialogo.
  ConfigMonitorViewTest() : app(AplicacaoOffscreen()) {}

  template <class T>
  T& Controle(const char* nome) {
    T* controle = dialogo.findChild<T*>(QString::fromLatin1(nome));
    // The exception makes the running test fail with the control's name, where dereferencing a
    // null pointer would end the whole program.
    if (!controle) throw std::runtime_error(std::string("controle ausente: ") + nome);
    return *controle;
  }

  QApplication& app;
  TfrmConfiguracoesView dialogo;
};

TEST_F(ConfigMonitorViewTest, LayoutCaptionsAndTexts) {
  EXPECT_EQ(dialogo.size(), QSize(421, 176));
  // Equal minimum and maximum sizes are what keep the user from resizing the dialog.
  EXPECT_EQ(dialogo.minimumSize(), dialogo.maximumSize());
  EXPECT_EQ(dialogo.windowTitle(), QString::fromUtf8("Configurações"));
  EXPECT_EQ(dialogo.font().family(), "Tahoma");
  EXPECT_EQ(dialogo.font().pointSize(), 8);

  auto& grupo = Controle<QGroupBox>("grpAPI");
  EXPECT_EQ(grupo.title(), QString::fromUtf8("Comunicação com o Veltra NFC-e"));
  const QString exemplo = Controle<QLabel>("Label1").text();
  EXPECT_TRUE(QRegularExpression(
                  QString::fromUtf8(
                      "^Endereço \\(ex: http://(10|172\\.(1[6-9]|2\\d|3[01])|192\\.168)(\\.\\d{1,3})+:8080/nfceapi$"))
                  .match(exemplo)
                  .hasMatch())
      << exemplo.toStdString();
  auto& endereco = Controle<QLineEdit>("edtEnderecoAPI");
  EXPECT_EQ(endereco.width(), 371);
  struct {
    const char* nome;
    const char* legenda;
    QWidget* pai;
  } const botoes[] = {{"btnTestaConexao", "Testar Comunicação", &grupo},
                      {"btnOK", "OK", &dialogo},
                      {"btnCancelar", "Cancelar", &dialogo}};
  for (const auto& b : botoes) {
    SCOPED_TRACE(b.nome);
    auto& botao = Controle<QPushButton>(b.nome);
    EXPECT_EQ(botao.text(), QString::fromUtf8(b.legenda));
    EXPECT_FALSE(botao.icon().isNull());
    EXPECT_EQ(botao.parentWidget(), b.pai);
  }
  auto& gerarLog = Controle<QCheckBox>("chkGerarLog");
  EXPECT_EQ(gerarLog.text(), "Gerar Log");
  // The casts give the list one element type, since the three controls are of different classes.
  for (QWidget* doGrupo : {static_cast<QWidget*>(&endereco), static_cast<QWidget*>(&gerarLog),
                           static_cast<QWidget*>(&Controle<QLabel>("Label1"))})
    EXPECT_EQ(doGrupo->parentWidget(), &grupo);
}

TEST_F(ConfigMonitorViewTest, ControlsCarryWhatTheControllerSets) {
  int cliquesGerarLog = 0;
  QObject::connect(&dialogo, &TfrmConfiguracoesView::GerarLogClicado, [&] { ++cliquesGerarLog; });
  dialogo.DefineEnderecoAPI("  http://localhost:8080/nfceapi ");
  dialogo.DefineGerarLog(true);
  // The surrounding spaces come back untouched: the view does no trimming, so whoever reads the
  // address has to deal with them.
  EXPECT_EQ(dialogo.EnderecoAPI(), "  http://localhost:8080/nfceapi ");
  EXPECT_TRUE(dialogo.GerarLog());
  EXPECT_EQ(cliquesGerarLog, 1);  // setting the box reports it, as the controller expects
  dialogo.DefineGerarLog(false);
  EXPECT_FALSE(dialogo.GerarLog());
}

TEST_F(ConfigMonitorViewTest, EnterAndEscapeReachTheControllerBeforeTheControls) {
  std::vector<TTecla> recebidas;
  // Returning true claims the key, so it goes no further than the callback.
  dialogo.AoTeclar = [&](TTecla tecla) {
    recebidas.push_back(tecla);
    return true;
  };
  auto& endereco = Controle<QLineEdit>("edtEnderecoAPI");
  // Return and the keypad's Enter are separate Qt keys, and both must arrive as TTecla::Enter.
  for (int tecla : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
    QKeyEvent evento(QEvent::KeyPress, tecla, Qt::NoModifier);
    EXPECT_TRUE(QApplication::sendEvent(&endereco, &evento));
  }
  // An ordinary letter bypasses the callback, which would have swallowed it, and is typed into the
  // field: three keys are recorded out of four sent.
  QKeyEvent letra(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
  QApplication::sendEvent(&endereco, &letra);
  EXPECT_EQ(recebidas, (std::vector<TTecla>{TTecla::Enter, TTecla::Enter, TTecla::Escape}));
  EXPECT_EQ(endereco.text(), "a");
}

TEST_F(ConfigMonitorViewTest, ClosingEndsTheModalRunWithTheControllersResult) {
  const struct {
    TResultadoModal resultado;
    int esperado;
  } casos[] = {{TResultadoModal::OK, QDialog::Accepted}, {TResultadoModal::Cancelar, QDialog::Rejected}};
  for (const auto& caso : casos) {
    // A zero timer fires once exec's event loop is running, so Fecha has a modal run to end. The
    // same dialog then runs again for the second result.
    QTimer::singleShot(0, &dialogo, [&] { dialogo.Fecha(caso.resultado); });
    EXPECT_EQ(dialogo.exec(), caso.esperado);
  }
}

TEST_F(ConfigMonitorViewTest, TitleBarCloseCountsAsCancelAndLeavesTheDecisionToTheController) {
  int cancelamentos = 0;
  // The signal does not close anything; without the Fecha call in this handler exec would keep
  // running. The count of 1 also shows that Fecha does not raise the signal again.
  QObject::connect(&dialogo, &TfrmConfiguracoesView::CancelarClicado, [&] {
    ++cancelamentos;
    dialogo.Fecha(TResultadoModal::Cancelar);
  });
  QTimer::singleShot(0, &dialogo, [&] { dialogo.close(); });
  EXPECT_EQ(dialogo.exec(), QDialog::Rejected);
  EXPECT_EQ(cancelamentos, 1);
}

}  // namespace

namespace {

TEST_F(ConfigMonitorViewTest, SitsInTheLowerRightCornerOfTheWorkAreaKeepingItsSize) {
  // Starts well away from the corner, so the check cannot pass on the initial position.
  // frameGeometry is compared because it includes the window frame, which must stay inside the
  // work area too.
  dialogo.move(10, 10);
  dialogo.MoveParaCantoDaAreaDeTrabalho();
  const QRect area = dialogo.screen()->availableGeometry();
  EXPECT_EQ(dialogo.frameGeometry().bottomRight(), area.bottomRight());
  EXPECT_EQ(dialogo.size(), QSize(421, 176));
}

}  // namespace
