#pragma once

#include <windows.h>

#include <filesystem>
#include <string>

#include "TempDir.h"
#include "platform/Platform.Paths.h"

// A program of a name of its own for the Windows process tests: a copy of this test program that,
// run as a child, waits until its parent signals the event the environment names, or until it
// is ended. The copy's name is unique, so counting it counts only the test's processes.
class FilhoDoTeste {
 public:
  static constexpr const char* kVariavelEvento = "ORIEL_TESTE_EVENTO";
  static constexpr const char* kFiltro = "--gtest_filter=WindowsTestChild.WaitsForTheParentsSignal";

  FilhoDoTeste()
      : vNome("oriel-filho-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++contador) + ".exe"),
        vEvento("Local\\OrielTesteFilho-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(contador)),
        vSinal(CreateEventA(nullptr, TRUE, FALSE, vEvento.c_str())) {
    std::filesystem::copy_file(platform::ExecutablePath(), vPasta.path() / vNome);
  }
  ~FilhoDoTeste() {
    SetEvent(vSinal);  // a child still running ends on its own
    CloseHandle(vSinal);
  }
  FilhoDoTeste(const FilhoDoTeste&) = delete;
  FilhoDoTeste& operator=(const FilhoDoTeste&) = delete;

  const std::string& Nome() const { return vNome; }
  std::string Caminho() const { return platform::Utf8FromPath(vPasta.path() / vNome); }

  // Runs `inicia` with the event named in the environment it hands to what it starts, and only then.
  template <class Inicia>
  auto ComEvento(Inicia inicia) {
    SetEnvironmentVariableA(kVariavelEvento, vEvento.c_str());
    auto resultado = inicia();
    SetEnvironmentVariableA(kVariavelEvento, nullptr);
    return resultado;
  }

 private:
  static inline int contador = 0;
  TempDir vPasta;
  std::string vNome;
  std::string vEvento;
  HANDLE vSinal;
};
