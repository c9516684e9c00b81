#pragma once

#include <QObject>
#include <stdexcept>
#include <string>

// A window's control by its object name; a test of a missing control fails with its name.
template <class T>
T& ControleDaJanela(QObject& pJanela, const char* pNome) {
  T* controle = pJanela.findChild<T*>(QString::fromLatin1(pNome));
  if (!controle) throw std::runtime_error(std::string("controle ausente: ") + pNome);
  return *controle;
}
