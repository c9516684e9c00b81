/*
 * Handles paths and file contents for TFuncoesArquivos: taking names out of paths and URLs,
 * shortening paths for display, and reading file sizes and last lines. Paths arrive as UTF-8 and
 * go through platform::PathFromUtf8 before reaching the file system. The two file readers treat a
 * missing file as empty and throw Exception when an existing one can't be read.
 */
#include "foundation/Util.Funcoes.Arquivos.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>
#include <vector>

#include "platform/Platform.Paths.h"
#include "foundation/Util.Exception.h"
#include "foundation/Util.Utf8.h"

namespace {

#ifdef _WIN32
constexpr char32_t kSeparador = U'\\';
#else
constexpr char32_t kSeparador = U'/';
#endif

// Both slashes count on every platform, unlike kSeparador, which is only the default for paths
// without a separator.
bool EhSeparador(char32_t caractere) { return caractere == U'/' || caractere == U'\\'; }

// A folder does not count as a file. The error_code overload keeps a failed query from throwing.
bool ArquivoExiste(const std::string& caminho) {
  std::error_code erro;
  const auto estado = std::filesystem::status(platform::PathFromUtf8(caminho), erro);
  return std::filesystem::exists(estado) && !std::filesystem::is_directory(estado);
}

std::string DescricaoErroSistema(int codigo) { return std::generic_category().message(codigo); }

// Lines split at CR LF, LF or CR; a break at the very end does not start another line, and a
// UTF-8 byte order mark is not text.
std::vector<std::string> Linhas(std::string conteudo) {
  if (conteudo.starts_with("\xEF\xBB\xBF")) conteudo.erase(0, 3);
  std::vector<std::string> linhas;
  std::string linha;
  for (std::size_t i = 0; i < conteudo.size(); ++i) {
    const char c = conteudo[i];
    if (c != '\r' && c != '\n') {
      linha += c;
      continue;
    }
    // Skips the LF of a CR LF pair, which would otherwise add an empty line.
    if (c == '\r' && i + 1 < conteudo.size() && conteudo[i + 1] == '\n') ++i;
    linhas.push_back(std::move(linha));
    // A moved-from string has an unspecified value, so it is cleared before collecting the next
    // line.
    linha.clear();
  }
  if (!linha.empty()) linhas.push_back(std::move(linha));
  return linhas;
}

}  // namespace

// Cuts after the last slash or colon; a URL ending in a slash gives an empty name.
std::string TFuncoesArquivos::ExtractFileNameFromURL(std::string_view FileName) const {
  const auto ultimo = FileName.find_last_of("/:");
  return std::string(ultimo == std::string_view::npos ? FileName : FileName.substr(ultimo + 1));
}

std::string TFuncoesArquivos::RetornaCaminhoAplicacaoAtual() const { return platform::ExecutableFolder(); }

// Lengths are counted in code points, not bytes, so an accented letter is never split. Paths up to
// three characters over pTamanho come back unchanged.
std::string TFuncoesArquivos::ReduzTamanhoPatchFile(std::string_view pCaminho, int pTamanho) const {
  const auto caminho = DecodeUtf8(pCaminho);
  const auto tamanho = static_cast<long long>(pTamanho);
  if (static_cast<long long>(caminho.size()) <= tamanho + 3) return std::string(pCaminho);

  // The folder part ends at the last separator; "..", with the same separator, stands for what is cut.
  std::size_t inicioNome = caminho.size();
  while (inicioNome > 0 && !EhSeparador(caminho[inicioNome - 1])) --inicioNome;
  const char32_t separador = inicioNome > 0 ? caminho[inicioNome - 1] : kSeparador;
  const std::u32string reticencias = U".." + std::u32string(1, separador) + caminho.substr(inicioNome);

  // The folder's start gets the room left by the ellipsis and the name. With pTamanho 20,
  // "C:\Dados\Clientes\Relatorio.txt" has a 16-character tail, "..\Relatorio.txt", so 4 remain and
  // the result is "C:\D..\Relatorio.txt". The file name is never cut, so a long one leaves 0 and
  // can exceed pTamanho.
  const auto espaco =
      std::clamp(tamanho - static_cast<long long>(reticencias.size()), 0LL, static_cast<long long>(inicioNome));
  return EncodeUtf8(caminho.substr(0, static_cast<std::size_t>(espaco)) + reticencias);
}

std::string TFuncoesArquivos::CopyRight(std::string_view pString, int pQuantidade) const {
  if (pQuantidade <= 0) return {};
  const auto total = static_cast<long long>(Utf8Length(pString));
  if (pQuantidade >= total) return std::string(pString);
  // Copy positions start at 1: the last 2 of 5 characters begin at 4.
  return Copy(pString, static_cast<int>(total) - pQuantidade + 1, pQuantidade);
}

// A path that is missing or is not a folder counts as empty.
bool TFuncoesArquivos::ValidaDiretorioVazio(const std::string& pCaminhoDir) const {
  std::error_code erro;
  const std::filesystem::path pasta = platform::PathFromUtf8(pCaminhoDir);
  if (!std::filesystem::is_directory(pasta, erro)) return true;
  const std::filesystem::directory_iterator primeiro(pasta, erro);
  // A failed open yields the end iterator, which would look like an empty folder; this check
  // reports it as not empty.
  if (erro) return false;
  return primeiro == std::filesystem::directory_iterator();
}

// Returns the last pNumLinhas lines, or all of them for -1, each trimmed and followed by " | ",
// the last one included. The whole file is loaded into memory first.
std::string TFuncoesArquivos::RetornaUltimasLinhasArquivo(const std::string& pCaminhoArquivo, int pNumLinhas) const {
  if (!ArquivoExiste(pCaminhoArquivo)) return {};
  std::ifstream arquivo(platform::PathFromUtf8(pCaminhoArquivo), std::ios::binary);
  std::string conteudo;
  if (arquivo) conteudo.assign(std::istreambuf_iterator<char>(arquivo), std::istreambuf_iterator<char>());
  if (!arquivo.is_open() || arquivo.bad()) {
    throw Exception("Não foi possível ler o arquivo \"" + pCaminhoArquivo + "\": " + DescricaoErroSistema(errno));
  }
  const auto linhas = Linhas(std::move(conteudo));
  const auto total = static_cast<long long>(linhas.size());
  // With 5 lines and pNumLinhas 2, reading starts at index 3.
  const long long inicio = pNumLinhas == -1 || pNumLinhas >= total ? 0 : total - pNumLinhas;

  std::string resultado;
  for (long long i = inicio; i < total; ++i) resultado += Trim(linhas[i]) + " | ";
  return resultado;
}

std::int64_t TFuncoesArquivos::TamanhoArquivo(const std::string& pNomeArquivo) const {
  if (!ArquivoExiste(pNomeArquivo)) return 0;
  const std::string falha = "Falha ao capturar tamanho do arquivo: ";
  // Opening at the end makes tellg give the size without reading the contents.
  std::ifstream arquivo(platform::PathFromUtf8(pNomeArquivo), std::ios::binary | std::ios::ate);
  if (!arquivo) {
    throw Exception(falha + "Não foi possível abrir o arquivo \"" + pNomeArquivo +
                    "\": " + DescricaoErroSistema(errno));
  }
  const std::streamoff tamanho = arquivo.tellg();
  if (tamanho < 0) throw Exception(falha + "Não foi possível ler o arquivo \"" + pNomeArquivo + "\".");
  arquivo.close();
  if (arquivo.fail()) throw Exception(falha + "Exceção ao liberar o arquivo da memória.");
  return tamanho;
}
