#pragma once

#include <QApplication>

// One Qt application for the whole test program, on the offscreen platform so that no display
// is needed.
inline QApplication& AplicacaoOffscreen() {
  static int argc = 1;
  static char nome[] = "monitor_view_tests";
  static char* argv[] = {nome, nullptr};
  static QApplication* aplicacao = [] {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return new QApplication(argc, argv);
  }();
  return *aplicacao;
}
