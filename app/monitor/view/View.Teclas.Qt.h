#pragma once

#include <QKeyEvent>

#include "Util.Teclas.h"

// The controllers' name of a key pressed in a Qt control.
inline TTecla TeclaDe(const QKeyEvent& evento) {
  switch (evento.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return TTecla::Enter;
    case Qt::Key_Escape:
      return TTecla::Escape;
    case Qt::Key_Delete:
      return TTecla::Delete;
    default:
      return TTecla::Outra;
  }
}
