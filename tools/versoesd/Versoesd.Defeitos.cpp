/*
 * Maps each fault to its name in the publications file and back, and damages a package's bytes for
 * the corrupt-archive fault. Both lookups walk the same table, so a new fault needs one row there
 * to be readable and writable.
 */
#include "Versoesd.Defeitos.h"

#include <cstdint>
#include <algorithm>
#include <stdexcept>
#include <utility>

namespace {

const std::pair<TDefeito, const char*> kNomes[] = {
    {TDefeito::Nenhum, ""},
    {TDefeito::CorpoCortado, "corpo_cortado"},
    {TDefeito::Parado, "parado"},
    {TDefeito::TamanhoErrado, "tamanho_errado"},
    {TDefeito::ZipCorrompido, "zip_corrompido"},
    {TDefeito::AssinaturaErrada, "assinatura_errada"},
    {TDefeito::SemAssinatura, "sem_assinatura"},
};

// Fields of a ZIP local file header, little-endian.
constexpr std::size_t kCabecalhoLocal = 30;
constexpr std::size_t kTamanhoComprimido = 18;
constexpr std::size_t kTamanhoNome = 26;
constexpr std::size_t kTamanhoExtra = 28;

std::uint32_t LeLE(const std::string& bytes, std::size_t posicao, int quantos) {
  std::uint32_t valor = 0;
  for (int i = quantos - 1; i >= 0; --i) valor = (valor << 8) | static_cast<unsigned char>(bytes[posicao + i]);
  return valor;
}

}  // namespace

TDefeito DefeitoDoNome(const std::string& nome) {
  for (const auto& [defeito, texto] : kNomes)
    if (nome == texto) return defeito;
  throw std::invalid_argument("defeito desconhecido: \"" + nome + "\"");
}

std::string NomeDoDefeito(TDefeito defeito) {
  for (const auto& [valor, texto] : kNomes)
    if (valor == defeito) return texto;
  return "";
}

std::string CorrompeEntradaZip(std::string conteudo) {
  if (conteudo.empty()) return conteudo;
  std::size_t alvo = conteudo.size() / 2;
  if (conteudo.size() > kCabecalhoLocal && conteudo.compare(0, 4, "PK\x03\x04") == 0) {
    // The name and extra field, of variable length, sit between the fixed header and the data.
    // With a name of 8 bytes, no extra field and 100 compressed bytes, the data starts at 38 and
    // byte 88 is changed.
    const std::size_t dados = kCabecalhoLocal + LeLE(conteudo, kTamanhoNome, 2) + LeLE(conteudo, kTamanhoExtra, 2);
    const std::size_t comprimido = LeLE(conteudo, kTamanhoComprimido, 4);
    // A size that reaches past the end is held to the last byte.
    if (dados < conteudo.size()) alvo = std::min(dados + comprimido / 2, conteudo.size() - 1);
  }
  // XOR with a non-zero value guarantees that the byte differs.
  conteudo[alvo] = static_cast<char>(conteudo[alvo] ^ 0x5A);
  return conteudo;
}
