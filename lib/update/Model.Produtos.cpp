#include "update/Model.Produtos.h"

#include "platform/Platform.Ascii.h"

std::string ProdutoDoExecutavel(const std::filesystem::path& pExecutavel) {
  const std::string nome = platform::AsciiUpper(pExecutavel.filename().string());
  if (nome == "FISCALD.EXE") return kComplementoApi;
  if (nome == "ORIEL" || nome == "ORIEL.EXE") return kComplementoMonitor;
  return "";
}
