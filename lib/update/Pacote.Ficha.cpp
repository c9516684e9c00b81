/*
 * Keeps a small text record of key=value lines beside a package and checks the package against
 * such a record. Writing goes through a temporary file and a rename, so a reader finds the old
 * record or the new one, not half of one. Reading gives nothing when the record is missing or
 * incomplete, and the check answers false instead of raising when the package cannot be read.
 */
#include "Pacote.Ficha.h"

#include <map>
#include <memory>
#include <sstream>

#include "foundation/Util.Exception.h"
#include "platform/Platform.PrivateFiles.h"
#include "update/Pacote.Verificacao.h"
#include "platform/Platform.Paths.h"

namespace {

struct FechaArquivo {
  void operator()(std::FILE* arquivo) const { std::fclose(arquivo); }
};

std::optional<std::string> LeTexto(const std::filesystem::path& pArquivo) {
  const std::unique_ptr<std::FILE, FechaArquivo> arquivo(platform::OpenRegularFile(pArquivo));
  if (!arquivo) return std::nullopt;
  std::string texto;
  char bloco[4096];
  std::size_t lidos;
  // Text stops growing at 65536 bytes: a longer file is cut there, not refused.
  while ((lidos = std::fread(bloco, 1, sizeof bloco, arquivo.get())) > 0 && texto.size() < 65536)
    texto.append(bloco, lidos);
  return texto;
}

}  // namespace

std::filesystem::path CaminhoFicha(const std::filesystem::path& pArquivo) {
  return platform::PathFromUtf8(platform::Utf8FromPath(pArquivo) + ".verificado");
}

void GravaFicha(const std::filesystem::path& pArquivo, const TFichaPacote& pFicha) {
  const std::filesystem::path destino = CaminhoFicha(pArquivo);
  std::filesystem::path temporario;
  // Made in the destination's own folder so that the final rename stays within one file system.
  std::unique_ptr<std::FILE, FechaArquivo> arquivo(platform::CreateUniqueFile(
      destino.parent_path(), "." + platform::Utf8FromPath(destino.filename()) + ".", temporario));
  if (!arquivo) throw Exception("Não foi possível criar o arquivo " + platform::Utf8FromPath(destino));
  const std::string texto = "produto=" + pFicha.Produto + "\nversao=" + pFicha.Versao +
                            "\ntamanho=" + std::to_string(pFicha.Tamanho) + "\nsha256=" + pFicha.Sha256 +
                            "\nendereco=" + pFicha.Endereco + "\n";
  const bool gravado = std::fwrite(texto.data(), 1, texto.size(), arquivo.get()) == texto.size();
  // The close comes first in the condition so that it happens even after a short write, and it can
  // itself report buffered data that failed to reach the disk. Releasing the pointer keeps the
  // deleter from closing twice.
  if (std::fclose(arquivo.release()) != 0 || !gravado) {
    std::error_code ignorado;
    std::filesystem::remove(temporario, ignorado);
    throw Exception("Não foi possível gravar o arquivo " + platform::Utf8FromPath(destino));
  }
  std::filesystem::rename(temporario, destino);
}

std::optional<TFichaPacote> LeFicha(const std::filesystem::path& pArquivo) {
  const std::optional<std::string> texto = LeTexto(CaminhoFicha(pArquivo));
  if (!texto) return std::nullopt;
  std::map<std::string, std::string> campos;
  std::istringstream linhas(*texto);
  for (std::string linha; std::getline(linhas, linha);) {
    const std::size_t igual = linha.find('=');
    // Splits at the first '=', so a value may contain more of them; a repeated key keeps its last
    // value.
    if (igual != std::string::npos) campos[linha.substr(0, igual)] = linha.substr(igual + 1);
  }
  // The address is not required: when absent it reads as empty below.
  for (const char* campo : {"produto", "versao", "tamanho", "sha256"})
    if (!campos.contains(campo)) return std::nullopt;
  TFichaPacote ficha{campos["produto"], campos["versao"], 0, campos["sha256"], campos["endereco"]};
  try {
    ficha.Tamanho = std::stoull(campos["tamanho"]);
  } catch (const std::exception&) {
    return std::nullopt;
  }
  return ficha;
}

bool ConfereComFicha(const std::filesystem::path& pArquivo, const TFichaPacote& pFicha) {
  std::error_code erro;
  // The size is compared first, which spares hashing a file that already differs.
  if (std::filesystem::is_symlink(pArquivo, erro) || std::filesystem::file_size(pArquivo, erro) != pFicha.Tamanho ||
      erro)
    return false;
  try {
    return Sha256DoArquivo(pArquivo) == pFicha.Sha256;
  } catch (const std::exception&) {
    return false;
  }
}
