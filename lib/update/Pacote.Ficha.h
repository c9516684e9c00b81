#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

// What a staged file in VERSOES_N is, written beside it ("<name>.verificado") once it was whole and
// checked; a swap installs only a file that still matches its record.
struct TFichaPacote {
  std::string Produto;  // the complement it was published for
  std::string Versao;   // the published version
  std::uint64_t Tamanho = 0;
  std::string Sha256;
  std::string Endereco;  // where the package came from
};

std::filesystem::path CaminhoFicha(const std::filesystem::path& pArquivo);

// Writes the record of `pArquivo` (replacing one that is there); raises when it cannot.
void GravaFicha(const std::filesystem::path& pArquivo, const TFichaPacote& pFicha);

// The record of `pArquivo`, or none when it is missing or unreadable.
std::optional<TFichaPacote> LeFicha(const std::filesystem::path& pArquivo);

// True when the file is the one its record describes (size and SHA-256).
bool ConfereComFicha(const std::filesystem::path& pArquivo, const TFichaPacote& pFicha);
