#pragma once

#include <filesystem>
#include <string>

#include "foundation/Util.Exception.h"

// A resource the program does not carry.
class EResNotFound : public Exception {
 public:
  explicit EResNotFound(const std::string& message) : Exception("EResNotFound", message) {}
};

// Writes the outside libraries and files the program carries as resources into a folder (the
// running executable's). Errors reach the caller; an error on one file stops the set.
class TRecursosService {
 public:
  // The process-wide instance, writing beside the running executable.
  static TRecursosService& get();

  explicit TRecursosService(std::filesystem::path pPasta);
  virtual ~TRecursosService() = default;

  // The TLS library set, overwriting; called before every package download.
  void ExtraiDLLsSSL();
  // The printer set, never overwriting a file that is there: "mp2032.ini", and the printer
  // libraries when the build carries them.
  void ExtraiDLLsImpressoras();

  const std::filesystem::path& Pasta() const { return vPasta; }

 protected:
  // Writes one resource to `pArquivo`. An existing file stays when `pSobrescreve` is false, and
  // also when it cannot be deleted (a library in use), without an error.
  void ExtraiRecurso(const std::string& pArquivo, const std::string& pNomeRecurso, const std::string& pTipoRecurso,
                     bool pSobrescreve);

 private:
  std::filesystem::path vPasta;
};
