#pragma once

#include <filesystem>
#include <string>

#include "foundation/Util.Exception.h"

// An archive that cannot be read or unpacked; the message says why.
class EFalhaExtracao : public Exception {
 public:
  explicit EFalhaExtracao(const std::string& message) : Exception("EFalhaExtracao", message) {}
};

// An open ZIP archive, read only.
class TArquivoZip {
 public:
  explicit TArquivoZip(const std::filesystem::path& pArquivo);
  ~TArquivoZip();
  TArquivoZip(const TArquivoZip&) = delete;
  TArquivoZip& operator=(const TArquivoZip&) = delete;

  // Every entry into `pPasta`, keeping its relative folders, replacing files that are there and
  // giving each the modification time the archive recorded. All names are checked before the
  // first byte is written: an absolute name, a drive, a ".." component or a symbolic link refuses
  // the whole archive, so nothing lands outside the folder.
  void ExtraiTudo(const std::filesystem::path& pPasta);

 private:
  struct Estado;
  Estado* vEstado;
};
