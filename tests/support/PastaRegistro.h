#pragma once

#include <cstdlib>

#include "TempDir.h"

// Points the settings store at a fresh folder for the length of a test.
class PastaRegistro {
 public:
  PastaRegistro() { setenv("VELTRA_REGISTRO_DIR", vPasta.path().c_str(), 1); }
  ~PastaRegistro() { unsetenv("VELTRA_REGISTRO_DIR"); }
  PastaRegistro(const PastaRegistro&) = delete;
  PastaRegistro& operator=(const PastaRegistro&) = delete;

  const std::filesystem::path& path() const { return vPasta.path(); }

 private:
  TempDir vPasta;
};
