/*
 * Keeps the three versions of a product as key=value lines in one text file, read and rewritten as
 * a whole. An unknown key or a line without "=" is skipped, and a key that is absent leaves its
 * field empty. As writing stores all three fields, a caller changing one must pass the others back
 * as they were read.
 */
#include "Versoes.Instaladas.h"

#include <sstream>

#include "platform/Platform.Files.h"
#include "platform/Platform.Paths.h"

namespace {

std::filesystem::path Caminho(const std::filesystem::path& pPastaAntigas, const std::string& pProduto) {
  return pPastaAntigas / platform::PathFromUtf8(pProduto + ".versao");
}

}  // namespace

TVersoesProduto LeVersoesProduto(const std::filesystem::path& pPastaAntigas, const std::string& pProduto) {
  TVersoesProduto versoes;
  std::error_code erro;
  // A link in place of the record is not followed: the product then reads as having no record.
  if (std::filesystem::is_symlink(Caminho(pPastaAntigas, pProduto), erro)) return versoes;
  std::istringstream linhas(platform::ReadFileContent(Caminho(pPastaAntigas, pProduto)).value_or(""));
  for (std::string linha; std::getline(linhas, linha);) {
    const std::size_t igual = linha.find('=');
    if (igual == std::string::npos) continue;
    const std::string chave = linha.substr(0, igual);
    const std::string valor = linha.substr(igual + 1);
    if (chave == "instalada") versoes.Instalada = valor;
    if (chave == "anterior") versoes.Anterior = valor;
    if (chave == "recusada") versoes.Recusada = valor;
  }
  return versoes;
}

void GravaVersoesProduto(const std::filesystem::path& pPastaAntigas, const std::string& pProduto,
                         const TVersoesProduto& pVersoes) {
  const std::filesystem::path arquivo = Caminho(pPastaAntigas, pProduto);
  platform::ReplaceFileContent(
      arquivo,
      "instalada=" + pVersoes.Instalada + "\nanterior=" + pVersoes.Anterior + "\nrecusada=" + pVersoes.Recusada + "\n",
      arquivo);
}
