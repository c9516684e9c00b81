#pragma once

#include <QObject>
#include <QTimer>

// The panel's periodic timers, on the UI thread, with or without a window.
class TTemporizadoresPainel : public QObject {
  Q_OBJECT
 public:
  explicit TTemporizadoresPainel(QObject* pai = nullptr);

  // Enabling a running timer starts its interval afresh.
  void HabilitaTmrStatus(bool pHabilitado);
  void HabilitaTmrFinalizaEmissor(bool pHabilitado);

  QTimer tmrStatus;
  QTimer tmrFinalizaEmissor;
  // The hourly update cycle; runs from the panel's creation to the program's end.
  QTimer tmrVersao;

 private:
  static void Habilita(QTimer& pTimer, bool pHabilitado);
};
