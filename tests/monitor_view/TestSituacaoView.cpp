/*
 * Feeds a monitor window with facts, grid rows and display states, and reads the outcome back from
 * its widgets: label and tray tooltips, model roles, menu actions, focus and icon pixels. The
 * fixture owns the window and finds its controls by name, while a fact builder supplies an
 * answering or a silent base that the cases alter. Grid tests fill the rows first and then show a
 * situation, since colours and tooltips depend on both. The expected clock times and day counts
 * come from one fixed instant. The icon and check box tests need just the application object, not
 * the window.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QStyleOptionButton>
#include <QSystemTrayIcon>
#include <QTableView>
#include <set>

#include "AplicacaoOffscreen.h"
#include "ControleDaJanela.h"
#include "Runtime.Temporizadores.Qt.h"
#include "View.Estilo.h"
#include "View.Icones.h"
#include "View.Principal.Qt.h"

namespace {

// The texts expected below are worked out from this instant: "10:20:30" is the check itself,
// "10:15:30" is five minutes earlier, and "2 dia" is the distance to 20/12/2026. Changing it means
// changing them too.
const TDateTime kAgora = EncodeDateTime({2026, 12, 18, 10, 20, 30, 0});

// Builds the facts of a finished check. When it got no answer, the last answer lies five minutes
// before the check (10:15:30 against 10:20:30), so a test can tell which of the two times a text
// shows.
TFatosSituacao Fatos(bool pRespondeu) {
  TFatosSituacao fatos;
  fatos.Verificado = true;
  fatos.Respondeu = pRespondeu;
  fatos.UltimaVerificacao = kAgora;
  fatos.UltimaResposta = pRespondeu ? kAgora : IncMinute(kAgora, -5);
  return fatos;
}

class SituationViewTest : public ::testing::Test {
 protected:
  SituationViewTest() : app(AplicacaoOffscreen()), janela(temporizadores) {}

  template <class T>
  T& Controle(const char* nome) {
    return ControleDaJanela<T>(janela, nome);
  }
  // Asks the view for its model on each call, so the tests read what the grid displays without
  // holding a pointer to it.
  const QAbstractItemModel& Modelo() { return *Controle<QTableView>("dbgStatus").model(); }

  // The declaration order matters: members are built from top to bottom, widgets need a live
  // QApplication, and the window's constructor receives the timers, which must outlive it.
  QApplication& app;
  TTemporizadoresPainel temporizadores;
  TfrmPainelView janela;
};

// One row of the table: the facts given, the situation that must be derived from them, and words
// that must reach the operator.
struct CasoSituacao {
  const char* nome;
  TFatosSituacao fatos;
  TSituacaoEmissor situacao;
  const char* palavras;  // in the state line
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name on a failure
// instead of the raw bytes of the struct.
void PrintTo(const CasoSituacao& caso, std::ostream* saida) { *saida << caso.nome; }

// Each altered case starts from the answering or the silent base and sets one condition on it, so
// the expected situation follows from that condition. The silent ones also show precedence: a
// known reason, such as a restart or a stop by the operator, must win over the plain ForaDoAr that
// the unaltered silent facts give.
std::vector<CasoSituacao> Casos() {
  TFatosSituacao contingencia = Fatos(true);
  contingencia.FiliaisEmContingencia = 2;
  TFatosSituacao atualizando = Fatos(true);
  atualizando.Atualizando = true;
  TFatosSituacao reiniciando = Fatos(false);
  reiniciando.Reiniciando = true;
  // The pause must come out in the text: 40 seconds here becomes "nova tentativa em 40 s" in the
  // expected words.
  reiniciando.PausaReinicio = std::chrono::seconds(40);
  TFatosSituacao parado = Fatos(false);
  parado.ParadoPeloOperador = true;
  TFatosSituacao iniciando = Fatos(false);
  iniciando.IniciandoEmissor = true;
  TFatosSituacao credenciais = Fatos(false);
  credenciais.Diagnostico = {TFalhaEmissor::CredenciaisRecusadas, ""};
  TFatosSituacao porta = Fatos(false);
  // The expected words for this case, "usuário 1001", come from this detail, so the test fails if
  // the diagnosis is shown without it.
  porta.Diagnostico = {TFalhaEmissor::PortaDeOutraConta, "quem atende em 127.0.0.1:8080 é o usuário 1001"};
  return {
      {"OnLine", Fatos(true), TSituacaoEmissor::OnLine, "emissão normal"},
      {"Contingency", contingencia, TSituacaoEmissor::Contingencia, "2 filiais em contingência"},
      {"OffLine", Fatos(false), TSituacaoEmissor::ForaDoAr, "Não responde"},
      {"Updating", atualizando, TSituacaoEmissor::Atualizando, "versão nova"},
      {"Restarting", reiniciando, TSituacaoEmissor::Reiniciando, "nova tentativa em 40 s"},
      {"StoppedByTheOperator", parado, TSituacaoEmissor::ParadoPeloOperador, "clique em Executar"},
      {"StartUnderWay", iniciando, TSituacaoEmissor::IniciandoEmissor, "aguardando a primeira resposta"},
      {"CredentialsRefused", credenciais, TSituacaoEmissor::CredenciaisRecusadas, "[API] de Implantacao.ini"},
      {"PortHeld", porta, TSituacaoEmissor::PortaOcupada, "usuário 1001"},
  };
}

// TEST_P needs both bases: the fixture supplies the window and the interface supplies GetParam().
class EachSituationTest : public SituationViewTest, public ::testing::WithParamInterface<CasoSituacao> {};

TEST_P(EachSituationTest, TheStateLineAndTheTrayTellIt) {
  const CasoSituacao& caso = GetParam();
  // Stops here on a wrong derivation, because the texts checked below would then describe another
  // situation.
  ASSERT_EQ(SituacaoDe(caso.fatos), caso.situacao);
  janela.ExibeSituacao(caso.fatos);

  // The words are sought in the tooltip, since the label's own text may be elided and lose them.
  // The label is checked for fit instead: its text, measured in its own font, may not be wider
  // than the widget.
  const QLabel& linha = Controle<QLabel>("lblSituacao");
  EXPECT_TRUE(linha.toolTip().contains(QString::fromUtf8(caso.palavras))) << linha.toolTip().toStdString();
  EXPECT_LE(linha.fontMetrics().horizontalAdvance(linha.text()), linha.width()) << "the line fits or is elided";
  const QString dica = Controle<QSystemTrayIcon>("TrayIcon1").toolTip();
  EXPECT_TRUE(dica.startsWith(QString::fromUtf8(kDicaBandeja))) << dica.toStdString();
  EXPECT_TRUE(dica.contains(QString::fromStdString(NomeSituacao(caso.situacao)))) << dica.toStdString();
  EXPECT_TRUE(dica.contains(QStringLiteral("10:20:30"))) << "the last check's time: " << dica.toStdString();
}

// The case name becomes part of the test's name, so it must be unique and made of ASCII letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Table, EachSituationTest, ::testing::ValuesIn(Casos()),
                         [](const auto& caso) { return std::string(caso.param.nome); });

TEST(SituationIconsTest, TheStatesAnOperatorMustTellApartHaveDifferentPictures) {
  // Pixmaps cannot be made before the application object exists, and this test has no fixture to
  // create it.
  AplicacaoOffscreen();
  std::set<QRgb> cores;
  for (const TSituacaoEmissor situacao :
       {TSituacaoEmissor::OnLine, TSituacaoEmissor::Contingencia, TSituacaoEmissor::ForaDoAr,
        TSituacaoEmissor::Atualizando, TSituacaoEmissor::ParadoPeloOperador}) {
    const QImage imagem = IconeSituacao(situacao).pixmap(32).toImage();
    // The coordinates hold for a picture 32 pixels wide, so they must change with the size asked
    // for. The set drops repeated colours: two states with the same dot colour would leave four
    // entries instead of five.
    cores.insert(imagem.pixel(24, 22));  // inside the status dot
  }
  EXPECT_EQ(cores.size(), 5u);
}

// Against 18/12/2026 the three rows fall into different classes: 20/12/2026 is two days ahead
// (yellow), 01/12/2026 is seventeen days past (red), and 31/12/2030 is far off (no colour).
TEST_F(SituationViewTest, CertificatesNearExpiryAreYellowAndExpiredOnesRed) {
  janela.ExibeGrid({{"1", "Loja A", "Emissão Normal", 1, "Produção", 1, "20/12/2026", 0},
                    {"2", "Loja B", "Emissão Normal", 1, "Produção", 1, "01/12/2026", 0},
                    {"3", "Loja C", "Emissão Normal", 1, "Produção", 1, "31/12/2030", 0}},
                   1);
  janela.ExibeSituacao(Fatos(true));
  // Column 4 shows the expiry date, although it is the seventh value of a row: the numbers between
  // the texts have no column of their own, so the two countings differ.
  const auto cor = [&](int linha) { return Modelo().data(Modelo().index(linha, 4), Qt::ForegroundRole); };
  EXPECT_EQ(cor(0), QVariant(QColor(Qt::yellow)));
  ASSERT_TRUE(cor(1).canConvert<QColor>());
  // Compares the hue alone, which leaves the style free to use a lighter or darker red. The
  // assertion before it makes sure that there is a colour to convert.
  EXPECT_EQ(cor(1).value<QColor>().hue(), QColor(Qt::red).hue()) << cor(1).value<QColor>().name().toStdString();
  // An empty variant means that the model sets no colour and the view falls back on its palette.
  EXPECT_EQ(cor(2), QVariant());
  EXPECT_TRUE(Modelo().data(Modelo().index(1, 4), Qt::ToolTipRole).toString().contains(QStringLiteral("vencido")));
  EXPECT_TRUE(Modelo().data(Modelo().index(0, 4), Qt::ToolTipRole).toString().contains(QStringLiteral("2 dia")));
}

TEST_F(SituationViewTest, RowsOfAnOldAnswerAreGreyItalicAndSaySo) {
  janela.ExibeGrid({{"1", "Loja A", "Contingência Off-Line", 2, "Produção", 1, "31/12/2030", 3}}, 1);
  janela.ExibeSituacao(Fatos(true));
  // While the answer is fresh, a branch in contingency is yellow and upright. This is the baseline
  // for the change below.
  EXPECT_EQ(Modelo().data(Modelo().index(0, 2), Qt::ForegroundRole), QVariant(QColor(Qt::yellow)));
  EXPECT_FALSE(Modelo().data(Modelo().index(0, 2), Qt::FontRole).value<QFont>().italic());

  // The rows are not sent again: a new situation alone must restyle those already shown. Grey then
  // replaces the contingency yellow, so an old state is not taken for a current one.
  janela.ExibeSituacao(Fatos(false));
  EXPECT_EQ(Modelo().data(Modelo().index(0, 2), Qt::ForegroundRole), QVariant(QColor(Qt::gray)));
  EXPECT_TRUE(Modelo().data(Modelo().index(0, 2), Qt::FontRole).value<QFont>().italic());
  // The tooltip must give the time of the last answer, 10:15:30, and not that of the failed check,
  // 10:20:30.
  EXPECT_TRUE(Modelo().data(Modelo().index(0, 1), Qt::ToolTipRole).toString().contains(QStringLiteral("10:15:30")));
}

TEST_F(SituationViewTest, LongTextsAndHeadersShowWhollyInTheirTooltips) {
  const std::string longo = "Comercial de Alimentos Irmãos Figueiredo Sociedade Limitada Filial Centro-Oeste 0042";
  janela.ExibeGrid({{"11222333000181", longo, "Contingência Off-Line", 2, "Homologação", 2, "31/12/2030", 0}}, 1);
  // Equality, not containment: with no old answer to report, the tooltip is the cell's text and
  // nothing more.
  EXPECT_EQ(Modelo().data(Modelo().index(0, 1), Qt::ToolTipRole).toString(), QString::fromStdString(longo));
  for (int coluna = 0; coluna < Modelo().columnCount(); ++coluna)
    EXPECT_EQ(Modelo().headerData(coluna, Qt::Horizontal, Qt::ToolTipRole),
              Modelo().headerData(coluna, Qt::Horizontal, Qt::DisplayRole));
  const QHeaderView& titulos = *Controle<QTableView>("dbgStatus").horizontalHeader();
  EXPECT_TRUE(titulos.stretchLastSection()) << "the last title gets the room left";
}

TEST_F(SituationViewTest, TheTrayMenuOffersWhatTheWindowDoesAndFollowsTheDisplay) {
  QMenu* menu = Controle<QSystemTrayIcon>("TrayIcon1").contextMenu();
  ASSERT_NE(menu, nullptr);
  QStringList itens;
  // Separators are actions too, so they are left out before the texts and their order are
  // compared.
  for (QAction* acao : menu->actions())
    if (!acao->isSeparator()) itens << acao->text();
  EXPECT_EQ(itens, (QStringList{"Abrir", "Executar", "Finalizar", "Atualizar agora", QString::fromUtf8("Histórico"),
                                QString::fromUtf8("Configurações"), "Sobre"}));
  // Finds an action by its visible text, which must match an entry of the list above. The cast on
  // the last return is needed because a lambda's returns must all deduce to the same type, and a
  // bare nullptr would not.
  const auto acao = [&](const char* texto) {
    for (QAction* a : menu->actions())
      if (a->text() == QString::fromUtf8(texto)) return a;
    return static_cast<QAction*>(nullptr);
  };

  janela.ExibeEstado({TCorLampada::Vermelho, kTextoIndisponivel, kCaptionExecutar, false, false, true, 1});
  EXPECT_FALSE(acao("Executar")->isEnabled()) << "a start is under way";
  // Shown before the triggers below because an action that has been disabled ignores trigger(),
  // and Finalizar would then emit nothing.
  janela.ExibeEstado({TCorLampada::Verde, kTextoOnLine, kCaptionEmExecucao, false, true, true, 2});
  EXPECT_TRUE(acao("Finalizar")->isEnabled());

  // Counters rather than flags, so a signal emitted twice for one click fails as well as one that
  // is missing.
  int finalizar = 0, atualizar = 0, sobre = 0, historico = 0, abrir = 0;
  QObject::connect(&janela, &TfrmPainelView::FinalizarPelaBandejaClicado, [&] { ++finalizar; });
  QObject::connect(&janela, &TfrmPainelView::AtualizarAgoraClicado, [&] { ++atualizar; });
  QObject::connect(&janela, &TfrmPainelView::SobreClicado, [&] { ++sobre; });
  QObject::connect(&janela, &TfrmPainelView::HistoricoClicado, [&] { ++historico; });
  QObject::connect(&janela, &TfrmPainelView::BandejaDuploClique, [&] { ++abrir; });
  for (const char* texto : {"Finalizar", "Atualizar agora", "Sobre", "Histórico", "Abrir"}) acao(texto)->trigger();
  EXPECT_EQ(std::vector<int>({finalizar, atualizar, sobre, historico, abrir}), std::vector<int>({1, 1, 1, 1, 1}));
}

TEST_F(SituationViewTest, TheFocusStartsOnTheGridSoEnterOpensNothing) {
  janela.show();
  // Showing, activating and focusing arrive as events. Until they are processed, the application
  // may have no focus widget at all.
  QApplication::processEvents();
  EXPECT_EQ(QApplication::focusWidget(), &Controle<QTableView>("dbgStatus"));
  janela.hide();
}

// Fusion draws the tick in the text colour; a style rule for the indicator would replace it with
// a filled box.
TEST(CheckBoxTickTest, ACheckedBoxShowsItsTick) {
  QApplication& app = AplicacaoOffscreen();
  AplicaEstiloVisual(app, QString::fromLatin1(kEstiloCharcoalDarkSlate));
  // The colour looked for is the text colour with its brightness divided by 1.2, so a value of 240
  // becomes 200.
  const QColor tinta = app.palette().color(QPalette::Text).darker(120);
  // Counts the pixels inside the indicator that come close to the ink colour. The three channel
  // differences are added up: 15 in each gives 45 and counts, 20 in each gives 60 and does not.
  const auto pixelsDaTinta = [&](bool marcado) {
    QCheckBox caixa(QStringLiteral("Gerar Log"));
    caixa.setChecked(marcado);
    caixa.resize(caixa.sizeHint());
    QStyleOptionButton opcao;
    // Copies the box's state, rectangle and palette into the option, from which the style works
    // out where the indicator lies.
    opcao.initFrom(&caixa);
    const QRect indicador = caixa.style()->subElementRect(QStyle::SE_CheckBoxIndicator, &opcao, &caixa);
    // Inside the box only: its border may well be drawn in the text's colour.
    const QImage imagem = caixa.grab(indicador.adjusted(3, 3, -3, -3)).toImage();
    int pixels = 0;
    for (int y = 0; y < imagem.height(); ++y)
      for (int x = 0; x < imagem.width(); ++x) {
        const QColor c = imagem.pixelColor(x, y);
        if (std::abs(c.red() - tinta.red()) + std::abs(c.green() - tinta.green()) + std::abs(c.blue() - tinta.blue()) <
            60)
          ++pixels;
      }
    return pixels;
  };
  // The unchecked box is the reference for stray pixels that happen to match, and the margin of 3
  // keeps a chance difference from passing as a tick.
  EXPECT_GT(pixelsDaTinta(true), pixelsDaTinta(false) + 3);
  // The sheet was set on the application, not on the box, so it would otherwise carry over into
  // whatever runs next.
  app.setStyleSheet(QString());
}

}  // namespace
