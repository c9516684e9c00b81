#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/Util.Exception.h"

// An archive that cannot be read or unpacked; the message says why.
class EFalhaExtracao : public Exception {
 public:
  explicit EFalhaExtracao(const std::string& message) : Exception("EFalhaExtracao", message) {}
};

// How much an archive may unpack to; a zero leaves that limit off.
struct TLimitesExtracao {
  std::uint64_t TamanhoTotal = 0;  // bytes of all entries together
  std::uint64_t Entradas = 0;
  std::uint64_t Expansao = 0;  // the entries' total over the archive's own size
};

// An open ZIP archive, read only.
class TArquivoZip {
 public:
  explicit TArquivoZip(const std::filesystem::path& pArquivo);
  ~TArquivoZip();
  TArquivoZip(const TArquivoZip&) = delete;
  TArquivoZip& operator=(const TArquivoZip&) = delete;

  // Every entry into `pPasta`, keeping its relative folders, replacing what is there and giving
  // each file the modification time the archive recorded. All names and the limits are checked
  // before the first byte is written: an absolute name, a drive, a ".." component or a symbolic
  // link refuses the whole archive. The entries are unpacked into a new owner-only folder inside
  // `pPasta`, each read to its end with its CRC checked and within the limits as it is written, and
  // only then moved into place; on any failure that folder goes and `pPasta` is left as it was.
  // `pAntesDeSubstituir` is called with each path of `pPasta` about to be replaced, `pPasso` after
  // each step that changes the disk. Returns the names of the files and folders placed directly in
  // `pPasta`.
  std::vector<std::string> ExtraiTudo(const std::filesystem::path& pPasta, const TLimitesExtracao& pLimites,
                                      const std::function<void(const std::filesystem::path&)>& pAntesDeSubstituir,
                                      const std::function<void(std::string_view)>& pPasso);

 private:
  struct Estado;
  Estado* vEstado;
  std::uint64_t vTamanhoArquivo = 0;
};
