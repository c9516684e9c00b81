/*
 * Builds the main window at fixed positions and keeps it passive: buttons, tray, menu, activation
 * and closing leave as signals, and the state to show comes in through the Exibe methods. Grid
 * keys take a callback instead, because their handler must answer whether it used the key.
 * ExibeEstado and ExibeSituacao both set the tray and window icons, so the later call decides the
 * picture. The tray icon may appear long after the window, and Oculta depends on whether it is
 * visible.
 */
#include "View.Principal.Qt.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QStatusBar>
#include <QSystemTrayIcon>
#include <QTableView>
#include <QTimer>
#include <QWindow>

#include "View.GradeStatus.h"
#include "View.Icones.h"
#include "View.Janelas.Qt.h"
#include "View.Lampada.h"
#include "View.Teclas.Qt.h"
#include "Runtime.Temporizadores.Qt.h"

namespace {

// The desktop may bring up its notification area after Oriel has started, so the search is
// repeated at this interval until it succeeds.
constexpr std::chrono::seconds kIntervaloProcuraBandeja{5};

constexpr int kMargem = 8;
constexpr int kAlturaBotao = 25;
constexpr int kLarguraBotao = 110;
constexpr int kEspacoBotoes = 6;
constexpr int kLadoLampada = 25;
// Each row starts from the one above: the grid at 8 + 25 + 7 = 40, the buttons at 40 + 195 + 8 =
// 243. Changing a height moves what lies below it, but not kAltura.
constexpr int kTopoGrade = kMargem + kLadoLampada + 7;
constexpr int kAlturaGrade = 195;
constexpr int kTopoBotoes = kTopoGrade + kAlturaGrade + 8;
constexpr int kLarguraIndicador = 12;
constexpr int kLarguraRotuloStatus = 230;

QColor CorDaLampada(TCorLampada pCor) {
  switch (pCor) {
    case TCorLampada::Verde:
      return QColor(Qt::green);
    case TCorLampada::Vermelho:
      return QColor(Qt::red);
    case TCorLampada::Cinza:
      return QColor(Qt::gray);
  }
  // Reached only by a value outside the enumeration; with no default label, a compiler can warn
  // about a new colour.
  return QColor(Qt::gray);
}

QString Texto(const std::string& texto) { return QString::fromStdString(texto); }

}  // namespace

// The customised flags ask for a title and a close button only, without minimise or maximise. The
// timers are held by reference and must outlive the window's use of them.
TfrmPainelView::TfrmPainelView(TTemporizadoresPainel& pTemporizadores, QWidget* pai)
    : QMainWindow(pai, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                           Qt::MSWindowsFixedSizeDialogHint),
      vTemporizadores(pTemporizadores) {
  setObjectName(QStringLiteral("frmPainel"));
  setFont(QFont(QStringLiteral("Tahoma"), 8));
  setFixedSize(kLargura, kAltura);

  auto* corpo = new QWidget(this);
  setCentralWidget(corpo);

  shpAPI = new TShapeCirculo(corpo);
  shpAPI->setObjectName(QStringLiteral("shpAPI"));
  shpAPI->setGeometry(kMargem, kMargem, kLadoLampada, kLadoLampada);

  lblStatusAPI = new QLabel(corpo);
  lblStatusAPI->setObjectName(QStringLiteral("lblStatusAPI"));
  QFont destaque = font();
  destaque.setPointSize(10);
  destaque.setBold(true);
  lblStatusAPI->setFont(destaque);
  lblStatusAPI->setGeometry(kMargem + kLadoLampada + 8, kMargem, kLarguraRotuloStatus, kLadoLampada);

  lblSituacao = new QLabel(corpo);
  lblSituacao->setObjectName(QStringLiteral("lblSituacao"));
  // The situation text fills the gap between the status label and btnAtualizar. The label starts
  // at 41 and is 230 wide, so right() is 270 and this one starts at 278.
  const int esquerdaSituacao = lblStatusAPI->geometry().right() + 8;
  lblSituacao->setGeometry(esquerdaSituacao, kMargem, kLargura - kMargem - kLarguraBotao - 8 - esquerdaSituacao,
                           kLadoLampada);

  btnAtualizar = CriaBotao("btnAtualizar", "Atualizar", corpo);
  btnAtualizar->move(kLargura - kMargem - kLarguraBotao, kMargem);

  CriaGrade(corpo);

  btnFinalizarAPI = CriaBotao("btnFinalizarAPI", "Finalizar API", corpo);
  btnExecutar = CriaBotao("btnExecutar", kCaptionExecutar, corpo);
  btnAbrirPainel = CriaBotao("btnAbrirPainel", "Abrir Painel", corpo);
  btnLog = CriaBotao("btnLog", "Ver Log", corpo);
  btnConfiguracoes = CriaBotao("btnConfiguracoes", "Configurações", corpo);
  int esquerda = kMargem;
  // The order of the list is the order on screen; each step is 110 + 6, giving 8, 124, 240, 356
  // and 472.
  for (QPushButton* botao : {btnFinalizarAPI, btnExecutar, btnAbrirPainel, btnLog, btnConfiguracoes}) {
    botao->move(esquerda, kTopoBotoes);
    esquerda += kLarguraBotao + kEspacoBotoes;
  }

  connect(btnAtualizar, &QPushButton::clicked, this, &TfrmPainelView::AtualizarClicado);
  connect(btnFinalizarAPI, &QPushButton::clicked, this, &TfrmPainelView::FinalizarAPIClicado);
  connect(btnExecutar, &QPushButton::clicked, this, &TfrmPainelView::ExecutarClicado);
  connect(btnAbrirPainel, &QPushButton::clicked, this, &TfrmPainelView::AbrirPainelClicado);
  connect(btnLog, &QPushButton::clicked, this, &TfrmPainelView::VerLogClicado);
  connect(btnConfiguracoes, &QPushButton::clicked, this, &TfrmPainelView::ConfiguracoesClicado);

  auto* barraStatus = new QStatusBar(this);
  barraStatus->setObjectName(QStringLiteral("BarraStatus"));
  barraStatus->setSizeGripEnabled(false);
  pnlStatus = new QLabel(barraStatus);
  pnlStatus->setObjectName(QStringLiteral("pnlStatus"));
  pnlStatus->setFixedWidth(kLarguraPainelStatus);
  barraStatus->addWidget(pnlStatus);
  setStatusBar(barraStatus);

  CriaBandeja();
  AcompanhaJanelaEmFoco();
}

// The override cursor belongs to the application, so a window destroyed while busy would leave the
// wait cursor behind. The call does nothing when none was set.
TfrmPainelView::~TfrmPainelView() { CursorAplicacao(false); }

QPushButton* TfrmPainelView::CriaBotao(const char* nome, const char* legenda, QWidget* pai) {
  auto* botao = new QPushButton(QString::fromUtf8(legenda), pai);
  botao->setObjectName(QString::fromLatin1(nome));
  botao->resize(kLarguraBotao, kAlturaBotao);
  return botao;
}

void TfrmPainelView::CriaGrade(QWidget* pai) {
  // A view owns neither its model nor its delegate, so both get a parent that deletes them.
  cdsStatusFiliais = new TModeloGradeStatus(this);
  dbgStatus = new QTableView(pai);
  dbgStatus->setObjectName(QStringLiteral("dbgStatus"));
  dbgStatus->setModel(cdsStatusFiliais);
  dbgStatus->setItemDelegate(new TDelegadoCorDaCelula(dbgStatus));
  dbgStatus->setGeometry(kMargem, kTopoGrade, kLargura - 2 * kMargem, kAlturaGrade);
  dbgStatus->setSelectionBehavior(QAbstractItemView::SelectRows);
  dbgStatus->setSelectionMode(QAbstractItemView::SingleSelection);
  dbgStatus->setEditTriggers(QAbstractItemView::NoEditTriggers);
  dbgStatus->setFocusPolicy(Qt::ClickFocus);  // not reached with Tab
  dbgStatus->setTabKeyNavigation(false);
  dbgStatus->setShowGrid(true);
  dbgStatus->setWordWrap(false);
  // The filter sees the keys before the table does, which lets the controller take them over.
  dbgStatus->installEventFilter(this);

  QHeaderView* titulos = dbgStatus->horizontalHeader();
  titulos->setSectionResizeMode(QHeaderView::Interactive);
  titulos->setStretchLastSection(true);
  titulos->setHighlightSections(false);
  titulos->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  // A column without a positive width keeps the header's default, and the last one stretches over
  // the space left.
  for (size_t i = 0; i < kColunasGridStatus.size(); ++i)
    if (kColunasGridStatus[i].Largura > 0)
      dbgStatus->setColumnWidth(static_cast<int>(i), kColunasGridStatus[i].Largura);

  // The row indicator: a narrow column in front of the rows.
  QHeaderView* indicador = dbgStatus->verticalHeader();
  indicador->setSectionResizeMode(QHeaderView::Fixed);
  indicador->setFixedWidth(kLarguraIndicador);
  indicador->setDefaultSectionSize(fontMetrics().height() + 6);

  // Windows hands item views the desktop's font for icons again whenever its settings change
  // (Wine's desktop does so as it starts), which no application font outlasts: the grid keeps the
  // window's font by having it set on itself.
  for (QWidget* parte :
       {static_cast<QWidget*>(dbgStatus), static_cast<QWidget*>(titulos), static_cast<QWidget*>(indicador)})
    parte->setFont(font());
}

void TfrmPainelView::CriaBandeja() {
  TrayIcon1 = new QSystemTrayIcon(this);
  TrayIcon1->setObjectName(QStringLiteral("TrayIcon1"));
  TrayIcon1->setToolTip(QString::fromUtf8(kDicaBandeja));
  TrayIcon1->setIcon(IconeBandeja(kIconeIniciando));
  setWindowIcon(IconeBandeja(kIconeIniciando));
  // Where the desktop reports a single click (Trigger) instead of a double click, it is the
  // operator's way of bringing the window back all the same.
  connect(TrayIcon1, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason motivo) {
    if (motivo == QSystemTrayIcon::DoubleClick || motivo == QSystemTrayIcon::Trigger) emit BandejaDuploClique();
  });
  CriaMenuBandeja();
  vProcuraBandeja = new QTimer(this);
  vProcuraBandeja->setInterval(kIntervaloProcuraBandeja);
  connect(vProcuraBandeja, &QTimer::timeout, this, &TfrmPainelView::MostraBandejaSeDisponivel);
  // Started before the first attempt, because that attempt stops the timer if the tray is already
  // there.
  vProcuraBandeja->start();
  MostraBandejaSeDisponivel();
}

// Menu items emit the window's own signals, most of them the same as the buttons', so one handler
// serves both ways in.
void TfrmPainelView::CriaMenuBandeja() {
  vMenuBandeja = new QMenu(this);
  vMenuBandeja->setObjectName(QStringLiteral("mnuBandeja"));
  const auto item = [this](const char* legenda, auto sinal) {
    QAction* acao = vMenuBandeja->addAction(QString::fromUtf8(legenda));
    connect(acao, &QAction::triggered, this, sinal);
    return acao;
  };
  item("Abrir", &TfrmPainelView::BandejaDuploClique);
  vMenuBandeja->addSeparator();
  vAcaoExecutar = item(kCaptionExecutar, &TfrmPainelView::ExecutarClicado);
  vAcaoFinalizar = item("Finalizar", &TfrmPainelView::FinalizarPelaBandejaClicado);
  item("Atualizar agora", &TfrmPainelView::AtualizarAgoraClicado);
  vMenuBandeja->addSeparator();
  item("Histórico", &TfrmPainelView::HistoricoClicado);
  item("Configurações", &TfrmPainelView::ConfiguracoesClicado);
  item("Sobre", &TfrmPainelView::SobreClicado);
  // Both stay off until the first ExibeEstado tells what the operator may do.
  vAcaoExecutar->setEnabled(false);
  vAcaoFinalizar->setEnabled(false);
  // The tray icon does not take ownership of the menu; the window, its parent, deletes it.
  TrayIcon1->setContextMenu(vMenuBandeja);
}

void TfrmPainelView::MostraBandejaSeDisponivel() {
  // Once the icon is visible a further call changes nothing, so the timer and the constructor may
  // both call this.
  if (TrayIcon1->isVisible() || !HaAreaDeNotificacao()) return;
  TrayIcon1->show();
  vProcuraBandeja->stop();
}

// The operator activates the window when the focus reaches it from outside Oriel (or for the
// first time). The focus coming back from one of Oriel's own dialogs or boxes is no activation:
// reporting it would reopen a dialog the operator has just cancelled.
void TfrmPainelView::AcompanhaJanelaEmFoco() {
  // The signal covers all windows of the application, so the handler has to tell the main window
  // from the others.
  connect(qApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow* janela) {
    if (!janela) return;  // the focus left Oriel or is passing between its windows
    // Another window of Oriel has the focus: remember it, so that the next return is not reported.
    // Dialog then main window stays silent; another program (null) then main window emits Ativada.
    // The null between two windows leaves the flag as it was.
    if (janela != windowHandle()) {
      vVoltaDeJanelaPropria = true;
      return;
    }
    const bool voltaDeJanelaPropria = vVoltaDeJanelaPropria;
    // The mark covers one return only, and is cleared before the emit so that handlers find it
    // already reset.
    vVoltaDeJanelaPropria = false;
    if (!voltaDeJanelaPropria) emit Ativada();
  });
}

void TfrmPainelView::DefineCaption(const std::string& pCaption) { setWindowTitle(Texto(pCaption)); }

// The tray menu's actions follow the same flags as the buttons, so the two cannot disagree on what
// is allowed.
void TfrmPainelView::ExibeEstado(const TEstadoTela& pEstado) {
  shpAPI->SetCor(CorDaLampada(pEstado.Lampada));
  lblStatusAPI->setText(Texto(pEstado.TextoStatusAPI));
  btnExecutar->setText(Texto(pEstado.CaptionExecutar));
  btnExecutar->setEnabled(pEstado.ExecutarHabilitado);
  btnFinalizarAPI->setEnabled(pEstado.FinalizarAPIHabilitado);
  btnAtualizar->setEnabled(pEstado.AtualizarHabilitado);
  vAcaoExecutar->setEnabled(pEstado.ExecutarHabilitado);
  vAcaoFinalizar->setEnabled(pEstado.FinalizarAPIHabilitado);
  // An index outside 0 to 2 keeps the current icon; IconeBandeja itself would draw it as starting.
  if (pEstado.IconeBandeja >= 0 && pEstado.IconeBandeja < kQuantidadeIconesBandeja) {
    const QIcon icone = IconeBandeja(pEstado.IconeBandeja);
    TrayIcon1->setIcon(icone);
    setWindowIcon(icone);
  }
}

// After the display of the same check: the picture and tooltip tell more than the three icons.
void TfrmPainelView::ExibeSituacao(const TFatosSituacao& pFatos) {
  const QString texto = Texto(TextoSituacao(pFatos));
  // The label's width is fixed, so a long text is cut with an ellipsis and the tooltip carries it
  // whole.
  lblSituacao->setText(lblSituacao->fontMetrics().elidedText(texto, Qt::ElideRight, lblSituacao->width()));
  lblSituacao->setToolTip(texto);
  const QIcon icone = IconeSituacao(SituacaoDe(pFatos));
  TrayIcon1->setIcon(icone);
  setWindowIcon(icone);
  TrayIcon1->setToolTip(Texto(DicaBandejaSituacao(pFatos)));
  // The grid needs the facts too: they decide whether its rows turn grey and how certificate dates
  // are coloured.
  cdsStatusFiliais->SetSituacao(pFatos);
}

void TfrmPainelView::ExibeStatus(const std::string& pTexto) { pnlStatus->setText(Texto(pTexto)); }

// Rows count from 1 here and from 0 in the view: index 2 is returned as 3. An empty grid gives 0,
// and rows without a current cell give 1.
int TfrmPainelView::LinhaAtual() const {
  if (cdsStatusFiliais->rowCount() == 0) return 0;
  const QModelIndex atual = dbgStatus->currentIndex();
  return atual.isValid() ? atual.row() + 1 : 1;
}

void TfrmPainelView::ExibeGrid(const std::vector<TLinhaStatusFilial>& pLinhas, int pLinhaSelecionada) {
  // Setting the rows drops the selection, so painting waits until it is restored and the grid does
  // not flicker.
  dbgStatus->setUpdatesEnabled(false);
  cdsStatusFiliais->SetLinhas(pLinhas);
  // The row counts from 1, as in LinhaAtual. With 3 rows, 3 selects index 2, while 0 or 4 leaves
  // nothing selected.
  if (pLinhaSelecionada >= 1 && pLinhaSelecionada <= cdsStatusFiliais->rowCount())
    dbgStatus->selectRow(pLinhaSelecionada - 1);
  dbgStatus->setUpdatesEnabled(true);
}

void TfrmPainelView::CursorJanela(bool pOcupado) { CursorOcupadoSobre(*this, pOcupado); }

void TfrmPainelView::CursorAplicacao(bool pOcupado) {
  // Qt stacks override cursors, and each one set needs one restore. Ignoring a repeated request
  // keeps at most one from this window: two calls with true still need a single false.
  if (pOcupado == vCursorAplicacaoOcupado) return;
  vCursorAplicacaoOcupado = pOcupado;
  if (pOcupado)
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  else
    QGuiApplication::restoreOverrideCursor();
}

void TfrmPainelView::Oculta() {
  // Without the tray icon nothing could bring a hidden window back.
  if (TrayIcon1->isVisible())
    hide();
  else
    showMinimized();
}

void TfrmPainelView::Mostra() {
  // Qt hides a visible window when its flags change, so this comes before showing it. showNormal
  // also brings it back from the minimised state.
  setWindowFlag(Qt::WindowStaysOnTopHint, false);
  showNormal();
  raise();
  activateWindow();
}

void TfrmPainelView::MoveParaCantoDaAreaDeTrabalho() { PoeNoCantoDaAreaDeTrabalho(*this); }

void TfrmPainelView::HabilitaTmrStatus(bool pHabilitado) { vTemporizadores.HabilitaTmrStatus(pHabilitado); }

void TfrmPainelView::HabilitaTmrFinalizaEmissor(bool pHabilitado) {
  vTemporizadores.HabilitaTmrFinalizaEmissor(pHabilitado);
}

void TfrmPainelView::showEvent(QShowEvent* evento) {
  QMainWindow::showEvent(evento);
  // Spontaneous events come from the window system, for instance on restoring a minimised window;
  // only a show made by the program goes on to Exibida.
  if (evento->spontaneous()) return;
  emit Exibida();
  // Enter must not open anything by surprise: the focus starts on the grid, which ignores it.
  dbgStatus->setFocus(Qt::OtherFocusReason);
  // The frame is known only once the window manager has decorated the window: place it again.
  QTimer::singleShot(0, this, &TfrmPainelView::MoveParaCantoDaAreaDeTrabalho);
}

void TfrmPainelView::closeEvent(QCloseEvent* evento) {
  // Closing never ends Oriel; the controller decides what it means.
  evento->ignore();
  // The event is already refused here, so the window stays open unless a handler hides it.
  emit FechamentoPedido();
}

bool TfrmPainelView::eventFilter(QObject* objeto, QEvent* evento) {
  // The callback is empty until LigaPainel sets it, and calling an empty std::function throws,
  // hence the test.
  if (objeto == dbgStatus && evento->type() == QEvent::KeyPress && AoTeclarNaGrade) {
    // Returning true stops the key here; otherwise the table handles it as usual, such as moving
    // the current row with the arrows.
    if (AoTeclarNaGrade(TeclaDe(*static_cast<QKeyEvent*>(evento)))) return true;
  }
  return QMainWindow::eventFilter(objeto, evento);
}
