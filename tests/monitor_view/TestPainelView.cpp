/*
 * Checks the monitor's main window as its controller sees it: layout, status grid, lamp and
 * buttons, tray icon, timers and closing. Tests push state in through the Exibe and Habilita
 * methods and read it back from the real Qt controls, found by object name. In the other
 * direction, grid keys reach a callback and close requests and tray clicks come out as signals,
 * which the tests connect to handlers that act as the controller. All of them share one offscreen
 * application, so a change to application-wide settings can carry over from one test to the next.
 */
#include <gtest/gtest.h>

#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>
#include <QSystemTrayIcon>
#include <QTableView>

#include "AplicacaoOffscreen.h"
#include "ControleDaJanela.h"
#include "View.GradeStatus.h"
#include "View.Icones.h"
#include "View.Lampada.h"
#include "View.Estilo.h"
#include "View.Principal.Qt.h"
#include "Runtime.Temporizadores.Qt.h"

namespace {

// Declaration order counts: the application must exist before the timers and the window, and the
// timers before the window, whose constructor receives them.
class PainelViewTest : public ::testing::Test {
 protected:
  PainelViewTest() : app(AplicacaoOffscreen()), janela(temporizadores) {}

  template <class T>
  T& Controle(const char* nome) {
    return ControleDaJanela<T>(janela, nome);
  }

  // QIcon has no equality operator, so icons are compared as images drawn at 16 pixels.
  QImage ImagemBandeja() { return Controle<QSystemTrayIcon>("TrayIcon1").icon().pixmap(16).toImage(); }

  QApplication& app;
  TTemporizadoresPainel temporizadores;
  TfrmPainelView janela;
};

TEST_F(PainelViewTest, WindowHasFixedClientSizeCloseButtonOnlyAndTahoma8) {
  janela.DefineCaption("Monitor do Veltra NFC-e - v.29.07ea0 (ox)");
  EXPECT_EQ(janela.size(), QSize(813, 294));
  // Equal limits fix the size, which goes with the missing maximise button checked below.
  EXPECT_EQ(janela.minimumSize(), janela.maximumSize());
  const Qt::WindowFlags flags = janela.windowFlags();
  EXPECT_TRUE(flags.testFlag(Qt::WindowCloseButtonHint));
  EXPECT_FALSE(flags.testFlag(Qt::WindowMinimizeButtonHint));
  EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));
  EXPECT_EQ(janela.font().family(), "Tahoma");
  EXPECT_EQ(janela.font().pointSize(), 8);
  EXPECT_EQ(janela.windowTitle(), QString::fromUtf8("Monitor do Veltra NFC-e - v.29.07ea0 (ox)"));
  EXPECT_EQ(Controle<QSystemTrayIcon>("TrayIcon1").toolTip(), "Monitor do Veltra NFC-e");
}

TEST_F(PainelViewTest, ButtonsSitInTheirPlacesWithTheirCaptions) {
  const auto& grade = Controle<QTableView>("dbgStatus");
  // The grid's lower edge is the reference for the row of buttons: those below are compared with
  // it, while Atualizar and the lamp's label are compared with its top.
  const int baseGrade = grade.geometry().bottom();

  auto& atualizar = Controle<QPushButton>("btnAtualizar");
  EXPECT_EQ(atualizar.text(), "Atualizar");
  EXPECT_LT(atualizar.geometry().bottom(), grade.geometry().top());
  // Half of the 813-pixel client width, 406 in integer division, so the button has to start in the
  // right half of the window.
  EXPECT_GT(atualizar.geometry().left(), 813 / 2);
  EXPECT_LE(atualizar.geometry().right(), 813);

  struct Esperado {
    const char* nome;
    const char* legenda;
  };
  const Esperado fileira[] = {{"btnFinalizarAPI", "Finalizar API"},
                              {"btnExecutar", "Executar"},
                              {"btnAbrirPainel", "Abrir Painel"},
                              {"btnLog", "Ver Log"},
                              {"btnConfiguracoes", "Configurações"}};
  // Holds the right edge of the previous button. Each button must start beyond it, which checks
  // both the order from left to right and that none overlap; -1 lets the first one start at 0.
  int anterior = -1;
  for (const Esperado& e : fileira) {
    SCOPED_TRACE(e.nome);
    auto& botao = Controle<QPushButton>(e.nome);
    EXPECT_EQ(botao.text(), QString::fromUtf8(e.legenda));
    EXPECT_GT(botao.geometry().top(), baseGrade);
    EXPECT_GT(botao.geometry().left(), anterior);
    anterior = botao.geometry().right();
  }

  auto& lampada = Controle<TShapeCirculo>("shpAPI");
  auto& rotulo = Controle<QLabel>("lblStatusAPI");
  EXPECT_LT(lampada.geometry().left(), rotulo.geometry().left());
  EXPECT_LT(rotulo.geometry().bottom(), grade.geometry().top());
}

TEST_F(PainelViewTest, GridShowsTheSixColumnsReadOnlyWholeRowsOutOfTabOrder) {
  auto& grade = Controle<QTableView>("dbgStatus");
  const struct {
    const char* titulo;
    int largura;
  } colunas[] = {{"CNPJ", 100},
                 {"Filial", 244},
                 {"Status Emissão", 109},
                 {"Tipo de Ambiente", 89},
                 {"Venc. Certificado", 101},
                 {"Qtde. Contingencia", 0}};
  ASSERT_EQ(grade.model()->columnCount(), 6);
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(colunas[i].titulo);
    EXPECT_EQ(grade.model()->headerData(i, Qt::Horizontal).toString(), QString::fromUtf8(colunas[i].titulo));
    // Asks the header for its default instead of fixing a number, because that default depends on
    // the Qt style in use.
    const int esperada = colunas[i].largura ? colunas[i].largura : grade.horizontalHeader()->defaultSectionSize();
    EXPECT_EQ(grade.columnWidth(i), esperada);
  }
  EXPECT_EQ(grade.selectionBehavior(), QAbstractItemView::SelectRows);
  EXPECT_EQ(grade.editTriggers(), QAbstractItemView::NoEditTriggers);
  // Tests the Tab bit alone, so the grid may still take focus from a click, which it needs to
  // receive keys.
  EXPECT_FALSE(grade.focusPolicy() & Qt::TabFocus);
  EXPECT_FALSE(grade.verticalHeader()->isHidden());  // the row indicator
  EXPECT_FALSE(grade.horizontalHeader()->isHidden());
  EXPECT_TRUE(grade.showGrid());
  EXPECT_EQ(grade.horizontalHeader()->sectionResizeMode(0), QHeaderView::Interactive);
}

TEST_F(PainelViewTest, GridRowsCarryTheirTextsColoursAndSelectedRow) {
  // Each row carries both a text and a numeric code for status and environment. The third has
  // codes 3 and 0, which stand for undefined values and get no colour.
  const std::vector<TLinhaStatusFilial> linhas = {
      {"11222333000181", "Loja Centro", "Emissão Normal", 1, "Produção", 1, "31/12/2030", 0},
      {"11222333000262", "Loja Sul", "Contingência Off-Line", 2, "Homologação", 2, "01/06/2031", 4},
      {"11222333000343", "Loja Norte", "Não definido", 3, "Não definido", 0, "", 0},
  };
  janela.ExibeGrid(linhas, 2);
  auto& grade = Controle<QTableView>("dbgStatus");
  const QAbstractItemModel& modelo = *grade.model();
  ASSERT_EQ(modelo.rowCount(), 3);
  // Rows are numbered from 1 in ExibeGrid and LinhaAtual, while the model counts from 0: row 2
  // here is model row 1, Loja Sul.
  EXPECT_EQ(janela.LinhaAtual(), 2);
  EXPECT_EQ(modelo.data(modelo.index(1, 1)).toString(), "Loja Sul");
  EXPECT_EQ(modelo.data(modelo.index(1, 5)).toString(), "4");

  // An invalid QVariant means that the model gives no colour and the view uses its normal text
  // colour. Only the status and environment columns, 2 and 3, are ever coloured.
  const struct {
    int linha, coluna;
    QVariant cor;
  } cores[] = {
      {0, 2, QColor(Qt::green)}, {0, 3, QColor(Qt::green)}, {1, 2, QColor(Qt::yellow)}, {2, 2, QVariant()},
      {2, 3, QVariant()},        {0, 0, QVariant()},        {1, 1, QVariant()},
  };
  for (const auto& c : cores) {
    SCOPED_TRACE(testing::Message() << "linha " << c.linha << " coluna " << c.coluna);
    EXPECT_EQ(modelo.data(modelo.index(c.linha, c.coluna), Qt::ForegroundRole), c.cor);
  }
  // Homologation has a colour of its own: neither contingency's yellow nor production's green.
  const QVariant homologacao = modelo.data(modelo.index(1, 3), Qt::ForegroundRole);
  // Stops before the comparisons below, because a missing colour would convert to an invalid
  // QColor and differ from both yellow and green, passing by accident.
  ASSERT_TRUE(homologacao.canConvert<QColor>());
  EXPECT_NE(homologacao.value<QColor>(), QColor(Qt::yellow));
  EXPECT_NE(homologacao.value<QColor>(), QColor(Qt::green));

  // An empty grid has no current row, which is reported as 0. The model reference stays usable
  // because the view keeps the same model object.
  janela.ExibeGrid({}, 0);
  EXPECT_EQ(modelo.rowCount(), 0);
  EXPECT_EQ(janela.LinhaAtual(), 0);
}

TEST_F(PainelViewTest, KeysInTheGridGoToTheControllerWhichMaySwallowThem) {
  std::vector<TTecla> recebidas;
  // The callback sees each key, and its answer decides the rest: true for Delete keeps the key
  // from the grid, false lets the grid handle it as usual.
  janela.AoTeclarNaGrade = [&](TTecla tecla) {
    recebidas.push_back(tecla);
    return tecla == TTecla::Delete;
  };
  auto& grade = Controle<QTableView>("dbgStatus");
  QKeyEvent apagar(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
  QKeyEvent baixo(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
  EXPECT_TRUE(QApplication::sendEvent(&grade, &apagar));
  QApplication::sendEvent(&grade, &baixo);
  // Down has no value of its own in TTecla and arrives as Outra, so the controller is told of a
  // key without learning which.
  EXPECT_EQ(recebidas, (std::vector<TTecla>{TTecla::Delete, TTecla::Outra}));
}

TEST_F(PainelViewTest, StatusBarFirstPanelIs300WideAndShowsTheText) {
  auto& painel = Controle<QLabel>("pnlStatus");
  janela.ExibeStatus("Verificando se o sistema está on-line");
  EXPECT_EQ(painel.width(), 300);
  EXPECT_EQ(painel.text(), QString::fromUtf8("Verificando se o sistema está on-line"));
  // The label must sit in the status bar itself, not merely show the right text somewhere in the
  // window.
  EXPECT_EQ(painel.parentWidget(), janela.statusBar());
}

// The lamp's QColor is kept apart from the TCorLampada inside estado, so the test checks the
// translation from one to the other.
struct EstadoCaso {
  const char* nome;
  TEstadoTela estado;
  QColor lampada;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the same namespace as
// EstadoCaso. Without it a failing case would be printed as raw bytes.
void PrintTo(const EstadoCaso& caso, std::ostream* saida) { *saida << caso.nome; }

class PainelViewStateTest : public PainelViewTest, public ::testing::WithParamInterface<EstadoCaso> {};

TEST_P(PainelViewStateTest, RendersTheDisplayState) {
  const EstadoCaso& caso = GetParam();
  janela.ExibeEstado(caso.estado);
  EXPECT_EQ(Controle<TShapeCirculo>("shpAPI").Cor(), caso.lampada);
  EXPECT_EQ(Controle<QLabel>("lblStatusAPI").text(), QString::fromStdString(caso.estado.TextoStatusAPI));
  auto& executar = Controle<QPushButton>("btnExecutar");
  EXPECT_EQ(executar.text(), QString::fromStdString(caso.estado.CaptionExecutar));
  EXPECT_EQ(executar.isEnabled(), caso.estado.ExecutarHabilitado);
  EXPECT_EQ(Controle<QPushButton>("btnFinalizarAPI").isEnabled(), caso.estado.FinalizarAPIHabilitado);
  EXPECT_EQ(Controle<QPushButton>("btnAtualizar").isEnabled(), caso.estado.AtualizarHabilitado);
  // These three do not depend on the state: even while the system is starting, the panel, the log
  // and the settings can be opened.
  for (const char* sempre : {"btnAbrirPainel", "btnLog", "btnConfiguracoes"})
    EXPECT_TRUE(Controle<QPushButton>(sempre).isEnabled()) << sempre;
  // Compares the tray picture with the icon for the same number, so this shows the right one was
  // chosen; that the pictures differ at all is checked by TrayIconsTest.
  EXPECT_EQ(ImagemBandeja(), IconeBandeja(caso.estado.IconeBandeja).pixmap(16).toImage());
}

// The three flags are positional and easy to swap: Executar, Finalizar API, Atualizar, in that
// order.
TEstadoTela Estado(TCorLampada lampada, const char* texto, const char* executar, bool executarHabilitado,
                   bool finalizar, bool atualizar, int icone) {
  TEstadoTela e;
  e.Lampada = lampada;
  e.TextoStatusAPI = texto;
  e.CaptionExecutar = executar;
  e.ExecutarHabilitado = executarHabilitado;
  e.FinalizarAPIHabilitado = finalizar;
  e.AtualizarHabilitado = atualizar;
  e.IconeBandeja = icone;
  return e;
}

// Starting disables all three buttons. OnLine allows Finalizar API and Atualizar, and Unavailable
// allows Executar and Atualizar, so starting and ending the API are never offered together. The
// names become part of the test names, so they must be unique and limited to letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    ThreeStates, PainelViewStateTest,
    ::testing::Values(
        EstadoCaso{"Starting",
                   Estado(TCorLampada::Cinza, kTextoIniciandoSistema, kCaptionExecutar, false, false, false, 0),
                   QColor(Qt::gray)},
        EstadoCaso{"OnLine", Estado(TCorLampada::Verde, kTextoOnLine, kCaptionEmExecucao, false, true, true, 2),
                   QColor(Qt::green)},
        EstadoCaso{"Unavailable",
                   Estado(TCorLampada::Vermelho, kTextoIndisponivel, kCaptionExecutar, true, false, true, 1),
                   QColor(Qt::red)}),
    [](const ::testing::TestParamInfo<EstadoCaso>& caso) { return std::string(caso.param.nome); });

// Needs the application even without a window, because QPixmap cannot be used before a
// QGuiApplication exists.
TEST(TrayIconsTest, TheThreePicturesDiffer) {
  AplicacaoOffscreen();
  const QImage iniciando = IconeBandeja(kIconeIniciando).pixmap(16).toImage();
  const QImage indisponivel = IconeBandeja(kIconeIndisponivel).pixmap(16).toImage();
  const QImage onLine = IconeBandeja(kIconeOnLine).pixmap(16).toImage();
  // If the icons failed to load, all three images would be null and equal; this check tells that
  // apart from two identical pictures.
  EXPECT_FALSE(iniciando.isNull());
  EXPECT_NE(iniciando, indisponivel);
  EXPECT_NE(indisponivel, onLine);
  EXPECT_NE(iniciando, onLine);
}

}  // namespace

namespace {

TEST_F(PainelViewTest, TimersTickEvery20And10SecondsWhenEnabled) {
  janela.HabilitaTmrStatus(true);
  janela.HabilitaTmrFinalizaEmissor(true);
  EXPECT_TRUE(temporizadores.tmrStatus.isActive());
  // QTimer intervals are in milliseconds, so 20000 is the 20 seconds of the test's name.
  EXPECT_EQ(temporizadores.tmrStatus.interval(), 20000);
  EXPECT_TRUE(temporizadores.tmrFinalizaEmissor.isActive());
  EXPECT_EQ(temporizadores.tmrFinalizaEmissor.interval(), 10000);
  janela.HabilitaTmrStatus(false);
  EXPECT_FALSE(temporizadores.tmrStatus.isActive());
}

}  // namespace

namespace {

TEST_F(PainelViewTest, CloseIsLeftToTheControllerAndHidingNeverLosesTheWindow) {
  int pedidos = 0;
  // Plays the controller: the window reports the request and refuses the close, and hiding it is
  // the handler's doing.
  QObject::connect(&janela, &TfrmPainelView::FechamentoPedido, [&] {
    ++pedidos;
    janela.Oculta();
  });
  janela.show();
  EXPECT_FALSE(janela.close());  // the close itself is refused
  EXPECT_EQ(pedidos, 1);
  // The machine running the test decides which branch applies; the next test replaces this probe
  // and covers both cases.
  if (QSystemTrayIcon::isSystemTrayAvailable()) {
    EXPECT_TRUE(janela.isHidden());
  } else {
    // Nothing could bring a hidden window back: it is minimised instead.
    EXPECT_TRUE(janela.isVisible());
    EXPECT_TRUE(janela.windowState() & Qt::WindowMinimized);
  }
  // One call undoes either outcome, the hidden window and the minimised one.
  janela.Mostra();
  EXPECT_TRUE(janela.isVisible());
  EXPECT_FALSE(janela.windowState() & Qt::WindowMinimized);
}

// A notification area that appears after the window was built: the icon shows as soon as it is
// there, and from then on closing hides the window, which the icon brings back with a single
// click as with a double click.
TEST_F(PainelViewTest, ATrayThatAppearsLaterGetsTheIconAndThenCloseHides) {
  QSystemTrayIcon& bandeja = Controle<QSystemTrayIcon>("TrayIcon1");
  bool haArea = false;
  // Replaces the system's answer with a variable the test controls, so the result does not depend
  // on the desktop it runs on. The flag is captured by reference, and changing it later is enough.
  janela.HaAreaDeNotificacao = [&haArea] { return haArea; };
  int ativacoes = 0;
  QObject::connect(&janela, &TfrmPainelView::BandejaDuploClique, [&] {
    ++ativacoes;
    janela.Mostra();
  });
  QObject::connect(&janela, &TfrmPainelView::FechamentoPedido, [&] { janela.Oculta(); });
  janela.show();

  janela.MostraBandejaSeDisponivel();
  // Fatal, because the steps that follow assume a window without an icon.
  ASSERT_FALSE(bandeja.isVisible());
  janela.close();
  EXPECT_TRUE(janela.isVisible()) << "without the icon the window is only minimised";
  EXPECT_TRUE(janela.windowState() & Qt::WindowMinimized);
  // Brings the window back from minimised, so that the second close starts from the same state as
  // the first.
  janela.Mostra();

  haArea = true;
  // The window is not told that an area has appeared; this call has to be repeated to notice it.
  janela.MostraBandejaSeDisponivel();
  EXPECT_TRUE(bandeja.isVisible());
  janela.close();
  EXPECT_TRUE(janela.isHidden());

  // Trigger is Qt's reason for a single click, and it comes out through the same signal as a
  // double click. Context, the request for the menu, must leave the count at 1.
  emit bandeja.activated(QSystemTrayIcon::Trigger);
  EXPECT_EQ(ativacoes, 1);
  EXPECT_TRUE(janela.isVisible());
  emit bandeja.activated(QSystemTrayIcon::Context);
  EXPECT_EQ(ativacoes, 1);
}

}  // namespace

namespace {

// initStyleOption is protected in Qt's delegates; the using declaration makes it public here, so
// the test can inspect the options without painting anything.
struct DelegadoExposto : TDelegadoCorDaCelula {
  using TDelegadoCorDaCelula::initStyleOption;
};

TEST_F(PainelViewTest, ASelectedRowKeepsTheColourOfItsCells) {
  janela.ExibeGrid({{"11222333000181", "Loja Centro", "Emissão Normal", 1, "Homologação", 2, "31/12/2030", 0}}, 1);
  const QAbstractItemModel& modelo = *Controle<QTableView>("dbgStatus").model();
  // The environment's expected colour is read from the model, so this test follows a change of
  // shade; the green of normal emission is fixed.
  const struct {
    int coluna;
    QColor cor;
  } casos[] = {{2, QColor(Qt::green)}, {3, modelo.data(modelo.index(0, 3), Qt::ForegroundRole).value<QColor>()}};
  DelegadoExposto delegado;
  for (const auto& caso : casos) {
    QStyleOptionViewItem opcao;
    delegado.initStyleOption(&opcao, modelo.index(0, caso.coluna));
    // HighlightedText is the colour a selected cell's text is drawn with, so the cell's own colour
    // has to be copied there to survive selection.
    EXPECT_EQ(opcao.palette.color(QPalette::HighlightedText), caso.cor) << caso.coluna;
  }
  // The name column has no colour of its own, so the delegate must leave the palette as it came.
  // White is set beforehand to make a change visible.
  QStyleOptionViewItem normal;
  normal.palette.setColor(QPalette::HighlightedText, Qt::white);
  delegado.initStyleOption(&normal, modelo.index(0, 1));
  EXPECT_EQ(normal.palette.color(QPalette::HighlightedText), QColor(Qt::white));
}

// Windows gives item views the desktop's font for icons again whenever its settings change; under
// the dark style's sheet no control inherits its window's font, so the grid must keep its own.
TEST_F(PainelViewTest, TheGridKeepsTheWindowsFontWhenTheDesktopGivesItemViewsAnother) {
  // The style sheet belongs to the application shared by all tests, so it is saved here and put
  // back at the end.
  const QString folhaOriginal = app.styleSheet();
  ASSERT_TRUE(AplicaEstiloVisual(app, QString::fromLatin1(kEstiloCharcoalDarkSlate)));
  // Polishing applies the style sheet and fonts without showing the window, which would otherwise
  // happen at its first display.
  janela.ensurePolished();
  // The class name limits this font to widgets derived from QAbstractItemView, imitating what
  // Windows does when its settings change.
  QApplication::setFont(QFont(QStringLiteral("Courier New"), 12), "QAbstractItemView");

  auto& grade = Controle<QTableView>("dbgStatus");
  grade.ensurePolished();
  // The headers are item views themselves, so the class font reaches them separately and each part
  // has to be checked.
  for (const QWidget* parte :
       {static_cast<const QWidget*>(&grade), static_cast<const QWidget*>(grade.horizontalHeader()),
        static_cast<const QWidget*>(grade.verticalHeader())}) {
    EXPECT_EQ(parte->font().family().toStdString(), "Tahoma") << parte->metaObject()->className();
    EXPECT_EQ(parte->font().pointSize(), 8) << parte->metaObject()->className();
  }
  app.setStyleSheet(folhaOriginal);
}

}  // namespace
