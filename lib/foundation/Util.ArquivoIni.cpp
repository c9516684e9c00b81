/*
 * Explains why an INI file cannot be used, or returns nullopt when nothing is wrong. The checks
 * run from reading to text to section, so the first cause is the one reported.
 */
#include "foundation/Util.ArquivoIni.h"

#include <algorithm>

#include "foundation/Util.Utf8.h"
#include "platform/Platform.Files.h"

namespace {

// Text as an INI file holds it: UTF-8 without control characters other than line ends and tabs.
bool EhTexto(std::string_view conteudo) {
  const bool controles = std::any_of(conteudo.begin(), conteudo.end(), [](char c) {
    // Where char is signed, accented bytes are negative and would pass for control characters
    // without this cast.
    const auto byte = static_cast<unsigned char>(c);
    return (byte < 0x20 && c != '\r' && c != '\n' && c != '\t') || byte == 0x7F;
  });
  // Malformed UTF-8 does not survive the round trip unchanged.
  return !controles && EncodeUtf8(DecodeUtf8(conteudo)) == conteudo;
}

}  // namespace

std::optional<std::string> ProblemaDoArquivoIni(const platform::IniFile& pArquivo, std::string_view pSecao) {
  const std::optional<std::string> conteudo = platform::ReadFileContent(pArquivo.Path());
  if (!conteudo) return "não foi possível ler o arquivo (permissão ou tipo de arquivo)";
  if (!EhTexto(*conteudo)) return "o conteúdo não é texto de um arquivo INI";
  // An empty section name skips this check.
  if (!pSecao.empty() && !pArquivo.SectionExists(pSecao)) return "falta a seção [" + std::string(pSecao) + "]";
  return std::nullopt;
}
