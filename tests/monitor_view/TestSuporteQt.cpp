/*
 * Exercises the Qt support code around the window: the visual styles, the hand-over of changes
 * from worker threads to the UI thread, and the modal message boxes. The test's own thread plays
 * the UI thread, so each test has to turn the event loop at the right moment. The dispatcher tests
 * do it, or deliberately do not, while a worker waits. The message test relies on the loop that a
 * modal box runs, with a timer armed beforehand to press the button.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLineEdit>
#include <QMessageBox>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <thread>

#include "AplicacaoOffscreen.h"
#include "View.Estilo.h"
#include "Runtime.UiDispatcher.Qt.h"
#include "uMessageUtil.Qt.h"

namespace {

TEST(VisualStyleTest, CarriesBothStylesAndAppliesTheDarkOne) {
  QApplication& app = AplicacaoOffscreen();
  // The palette and the sheet belong to the application, so both are kept and put back at the end.
  const QPalette original = app.palette();
  const QString folhaOriginal = app.styleSheet();
  EXPECT_FALSE(AplicaEstiloVisual(app, QStringLiteral("Inexistente")));
  EXPECT_TRUE(AplicaEstiloVisual(app, QString::fromLatin1(kEstiloCarbon)));
  EXPECT_TRUE(AplicaEstiloVisual(app, QString::fromLatin1(kEstiloCharcoalDarkSlate)));
  // Lightness runs from 0 to 255. The two bounds together demand a dark window with clearly
  // lighter text, without fixing exact colours.
  EXPECT_LT(app.palette().color(QPalette::Window).lightness(), 80);
  EXPECT_GT(app.palette().color(QPalette::WindowText).lightness(), 180);
  EXPECT_FALSE(app.styleSheet().isEmpty());
  app.setPalette(original);
  app.setStyleSheet(folhaOriginal);
}

// Spins the event loop until `feito` or a generous deadline.
void ProcessaAte(const std::atomic<bool>& feito) {
  // The deadline is in milliseconds, so ten seconds. Each pass is limited to about 10 ms so that
  // the flag is read again soon.
  QDeadlineTimer prazo(10000);
  while (!feito.load() && !prazo.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

TEST(UiDispatcherQtTest, WorkersWaitForTheUiThreadToRunTheirChange) {
  AplicacaoOffscreen();
  TUiDispatcherQt ui;
  QThread* threadDaTela = QThread::currentThread();
  QThread* executouEm = nullptr;
  std::atomic<bool> trabalhadorVoltou{false};
  bool executouAntesDeVoltar = false;
  // The worker blocks inside Executa until this thread runs its change. The loop must therefore
  // turn before the join, as joining first would leave both threads waiting for each other.
  std::thread trabalhador([&] {
    ui.Executa([&] { executouEm = QThread::currentThread(); });
    // Read right after Executa returns: a null here would mean that the worker went on before its
    // change had run.
    executouAntesDeVoltar = executouEm != nullptr;
    trabalhadorVoltou = true;
  });
  ProcessaAte(trabalhadorVoltou);
  trabalhador.join();
  EXPECT_EQ(executouEm, threadDaTela);
  EXPECT_TRUE(executouAntesDeVoltar);

  // On the UI thread itself the change must run within the call, since no event loop turns here to
  // deliver it later.
  bool direto = false;
  ui.Executa([&] { direto = true; });
  EXPECT_TRUE(direto);
}

TEST(UiDispatcherQtTest, AfterTheLoopEndsNoWorkerStaysBlockedAndLaterChangesAreDropped) {
  AplicacaoOffscreen();
  TUiDispatcherQt ui;
  std::atomic<bool> pedida{false};
  // The flag tells that the worker is about to call, not that it has. The change may reach the
  // dispatcher before or after Encerra, and the worker must be released in both orders.
  std::thread trabalhador([&] {
    pedida = true;
    ui.Executa([] {});
  });
  while (!pedida.load()) std::this_thread::yield();
  // No event loop runs from here on: a change handed over around the end must not block forever.
  ui.Encerra();
  trabalhador.join();
  bool tardia = false;
  // This call surely starts after the end, so it must return without running its change.
  std::thread depois([&] { ui.Executa([&] { tardia = true; }); });
  depois.join();
  EXPECT_FALSE(tardia);
}

TEST(MessageBackendQtTest, ShowsModalBoxesWithStandardCaptionsAndGivesTheFocusBack) {
  AplicacaoOffscreen();
  TMessageBackendQt backend;
  // The backend is a local object installed by pointer, so it is uninstalled below before it goes
  // out of scope.
  TMessageUtil::InstalaBackend(&backend);
  QWidget janela;
  auto* edit = new QLineEdit(&janela);
  auto* outro = new QLineEdit(&janela);
  janela.show();
  // Puts the focus on the other field first, so that finding it on `edit` at the end proves it was
  // moved there.
  outro->setFocus();

  struct Visto {
    QString titulo, texto;
    QMessageBox::Icon icone;
  };
  std::vector<Visto> vistos;
  // Answers each box as it opens: records it and presses its last button (OK, or No).
  auto responde = [&](QMessageBox::StandardButton botao) {
    QTimer::singleShot(0, [&vistos, botao] {
      auto* caixa = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      ASSERT_NE(caixa, nullptr);
      vistos.push_back({caixa->windowTitle(), caixa->text(), caixa->icon()});
      caixa->button(botao)->click();
    });
  };

  TComponenteFocoQt foco(edit);
  responde(QMessageBox::Ok);
  // The carriage return must come out as a line feed in the box's text, as checked below.
  EXPECT_TRUE(TMessageUtil::Alerta("Primeira\rSegunda", &foco));
  responde(QMessageBox::Ok);
  EXPECT_TRUE(TMessageUtil::Informacao("Conexão realizada com sucesso."));
  responde(QMessageBox::Ok);
  EXPECT_TRUE(TMessageUtil::Erro("Falhou"));
  responde(QMessageBox::No);
  EXPECT_FALSE(TMessageUtil::Pergunta("Continuar?"));
  responde(QMessageBox::Yes);
  // The default button is No but Yes is pressed, so the result must follow the click and not the
  // default.
  EXPECT_TRUE(TMessageUtil::Pergunta("Continuar?", TBotaoMensagem::Nao));
  TMessageUtil::InstalaBackend(nullptr);

  ASSERT_EQ(vistos.size(), 5u);
  EXPECT_EQ(vistos[0].titulo, "Aviso");
  EXPECT_EQ(vistos[0].texto, "Primeira\nSegunda");
  EXPECT_EQ(vistos[0].icone, QMessageBox::Warning);
  EXPECT_EQ(vistos[1].titulo, QString::fromUtf8("Informação"));
  EXPECT_EQ(vistos[1].icone, QMessageBox::Information);
  EXPECT_EQ(vistos[2].titulo, "Erro");
  EXPECT_EQ(vistos[2].icone, QMessageBox::Critical);
  EXPECT_EQ(vistos[3].titulo, QString::fromUtf8("Confirmação"));
  EXPECT_EQ(vistos[3].icone, QMessageBox::Question);
  // The window's own focus record is read, which does not require the window to be active.
  EXPECT_EQ(janela.focusWidget(), edit);
}

}  // namespace
