#pragma once

#include <QByteArray>
#include <QtMessageHandler>

// Whether Oriel can show windows. Decided before the Qt application exists: without a display
// (no DISPLAY or WAYLAND_DISPLAY, no display platform asked for) there is no point in trying.
// Windows always has a desktop.
bool DeveTentarTela();

// While alive, lets the Qt application fall back to the offscreen platform when the display
// cannot be reached, instead of aborting, and keeps Qt's complaints about the display off the
// terminal (Oriel says itself that it runs without a window). The caller's platform setting is
// restored afterwards, so the programs Oriel starts inherit the environment it was given.
class TReservaSemTela {
 public:
  TReservaSemTela();
  ~TReservaSemTela();
  TReservaSemTela(const TReservaSemTela&) = delete;
  TReservaSemTela& operator=(const TReservaSemTela&) = delete;

 private:
  bool vTinhaPlataforma;
  QByteArray vPlataforma;
  QtMessageHandler vTratadorAnterior;
};

// True for a Qt platform name that shows nothing ("offscreen", "minimal", none).
bool PlataformaSemTela(const QByteArray& pNomePlataforma);
