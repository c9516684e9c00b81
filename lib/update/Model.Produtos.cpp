/*
 * Maps an executable's file name, whatever its folder and ASCII case, to a product constant, or to
 * empty when unknown.
 */
#include "update/Model.Produtos.h"

#include "platform/Platform.Ascii.h"
#include "platform/Platform.Paths.h"

std::string ProdutoDoExecutavel(const std::filesystem::path& pExecutavel) {
  const std::string nome = platform::AsciiUpper(platform::Utf8FromPath(pExecutavel.filename()));
  if (nome == "FISCALD.EXE") return kComplementoApi;
  if (nome == "ORIEL" || nome == "ORIEL.EXE") return kComplementoMonitor;
  return "";
}
