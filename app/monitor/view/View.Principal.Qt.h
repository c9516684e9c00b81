#pragma once

#include <QMainWindow>
#include <QSystemTrayIcon>
#include <functional>
#include <vector>

#include "Interface.Painel.h"
#include "Util.Teclas.h"

class QAction;
class QLabel;
class QMenu;
class QPushButton;
class QTableView;
class QTimer;
class TModeloGradeStatus;
class TShapeCirculo;
class TTemporizadoresPainel;

// The panel's window: the controls of the status panel laid out as the operator knows them. It
// shows what the panel's controller hands it and reports what the operator does; what any of it
// means is the controller's business.
class TfrmPainelView : public QMainWindow, public IPainelView {
  Q_OBJECT
 public:
  static constexpr int kLargura = 813;
  static constexpr int kAltura = 294;
  static constexpr int kLarguraPainelStatus = 300;

  explicit TfrmPainelView(TTemporizadoresPainel& pTemporizadores, QWidget* pai = nullptr);
  ~TfrmPainelView() override;

  void DefineCaption(const std::string& pCaption) override;
  void ExibeEstado(const TEstadoTela& pEstado) override;
  void ExibeStatus(const std::string& pTexto) override;
  void ExibeSituacao(const TFatosSituacao& pFatos) override;
  int LinhaAtual() const override;
  void ExibeGrid(const std::vector<TLinhaStatusFilial>& pLinhas, int pLinhaSelecionada) override;
  void CursorJanela(bool pOcupado) override;
  void CursorAplicacao(bool pOcupado) override;
  void Oculta() override;
  void Mostra() override;
  void MoveParaCantoDaAreaDeTrabalho() override;
  void HabilitaTmrStatus(bool pHabilitado) override;
  void HabilitaTmrFinalizaEmissor(bool pHabilitado) override;

  // Asked for a key pressed in the grid; true swallows it.
  std::function<bool(TTecla)> AoTeclarNaGrade;

  // Whether the desktop has a notification area now; asked again every few seconds until the
  // tray icon can be shown, since the area may appear after Oriel started.
  std::function<bool()> HaAreaDeNotificacao = &QSystemTrayIcon::isSystemTrayAvailable;
  void MostraBandejaSeDisponivel();
  QSystemTrayIcon* Bandeja() const { return TrayIcon1; }

 signals:
  void Exibida();
  // The operator brought the window to the front (not a return from one of Oriel's own dialogs).
  void Ativada();
  void FechamentoPedido();
  void BandejaDuploClique();
  void AtualizarClicado();
  void ExecutarClicado();
  void FinalizarAPIClicado();
  void AbrirPainelClicado();
  void VerLogClicado();
  void ConfiguracoesClicado();
  // The tray menu's items that the window's buttons do not have.
  void FinalizarPelaBandejaClicado();
  void AtualizarAgoraClicado();
  void HistoricoClicado();
  void SobreClicado();

 protected:
  void showEvent(QShowEvent* evento) override;
  void closeEvent(QCloseEvent* evento) override;
  bool eventFilter(QObject* objeto, QEvent* evento) override;

 private:
  QPushButton* CriaBotao(const char* nome, const char* legenda, QWidget* pai);
  void CriaGrade(QWidget* pai);
  void CriaBandeja();
  void CriaMenuBandeja();
  void AcompanhaJanelaEmFoco();

  TTemporizadoresPainel& vTemporizadores;
  TShapeCirculo* shpAPI;
  QLabel* lblStatusAPI;
  QLabel* lblSituacao;
  QPushButton* btnAtualizar;
  QTableView* dbgStatus;
  TModeloGradeStatus* cdsStatusFiliais;
  QPushButton* btnFinalizarAPI;
  QPushButton* btnExecutar;
  QPushButton* btnAbrirPainel;
  QPushButton* btnLog;
  QPushButton* btnConfiguracoes;
  QLabel* pnlStatus;
  QSystemTrayIcon* TrayIcon1;
  QMenu* vMenuBandeja;
  QAction* vAcaoExecutar;
  QAction* vAcaoFinalizar;
  QTimer* vProcuraBandeja;
  bool vCursorAplicacaoOcupado = false;
  bool vVoltaDeJanelaPropria = false;
};
