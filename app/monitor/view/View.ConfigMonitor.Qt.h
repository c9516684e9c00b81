#pragma once

#include <QDialog>
#include <functional>

#include "Interface.ConfigMonitor.h"
#include "Util.Teclas.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

// An example of the address's form, shown above the edit.
inline constexpr const char* kExemploEnderecoAPI = "http://192.168.0.10:8080/nfceapi";

// The settings dialog's controls. It shows what its controller hands it and reports what the
// operator does; the settings' rules live in the controller.
class TfrmConfiguracoesView : public QDialog, public IConfigMonitorView {
  Q_OBJECT
 public:
  static constexpr int kLargura = 421;
  static constexpr int kAltura = 176;

  explicit TfrmConfiguracoesView(QWidget* pai = nullptr);

  std::string EnderecoAPI() const override;
  void DefineEnderecoAPI(const std::string& pEndereco) override;
  bool GerarLog() const override;
  void DefineGerarLog(bool pMarcado) override;
  void CursorOcupado(bool pOcupado) override;
  void MoveParaCantoDaAreaDeTrabalho() override;
  void FocaEnderecoAPI() override;
  void FocaProximoControle() override;
  void Fecha(TResultadoModal pResultado) override;

  // Asked for every key the dialog's controls receive, before they see it; true swallows it.
  std::function<bool(TTecla)> AoTeclar;

 signals:
  void Exibido();
  void OKClicado();
  void CancelarClicado();
  void TestaConexaoClicado();
  void GerarLogClicado();

 protected:
  void showEvent(QShowEvent* evento) override;
  bool eventFilter(QObject* objeto, QEvent* evento) override;
  void reject() override;

 private:
  QGroupBox* grpAPI;
  QLabel* Label1;
  QLineEdit* edtEnderecoAPI;
  QCheckBox* chkGerarLog;
  QPushButton* btnTestaConexao;
  QPushButton* btnOK;
  QPushButton* btnCancelar;
};
