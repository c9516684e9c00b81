/*
 * Turns texts and files into scrambled or encoded forms and back. encriptaString and
 * decriptaString step the same state from kEstadoInicial, one character at a time, so a change to
 * one must be matched in the other. The file pair shares one XOR routine, which restores the bytes
 * when applied again with the same password. Running state is local to each call.
 */
#include "data/Util.Criptografia.h"

#include <array>
#include <filesystem>
#include <optional>
#include <string>

#include "foundation/Util.Funcoes.Texto.h"
#include "foundation/Util.Utf8.h"
#include "platform/Platform.Files.h"
#include "platform/Platform.Paths.h"

namespace {

// The parameters of the scrambling. Values already stored by installations were written with
// these: changing any of them makes every stored credential unreadable.
constexpr std::string_view kAlfabeto = "Q7M2X9KD0A5TB3HFW1ZC8LRG6JNP4EVSYUIO";
constexpr std::string_view kChave = "CORVAN";
constexpr std::uint32_t kEstadoInicial = 0x5A3C;
constexpr std::uint64_t kMultiplicador = 52845;
constexpr std::uint64_t kModulo = 65521;
constexpr std::uint32_t kModuloDeslocamento = 21;

// Keeps the alphabet lookups in range: the largest shift is 20 and the largest half-byte 15, and
// 20 + 15 = 35 is the last index of 36 symbols.
static_assert(kAlfabeto.size() == 36 && kChave.size() == 6 && kModulo < 65536 && kModuloDeslocamento <= 21);

// The state after the character at position `posicao` (from 1) has been handled.
std::uint32_t ProximoEstado(std::uint32_t estado, std::size_t posicao) {
  // Positions start at 1, so the first character uses kChave[1] and the sixth wraps round to
  // kChave[0].
  const auto chave = static_cast<unsigned char>(kChave[posicao % kChave.size()]);
  // The product needs 64 bits: a code point such as 0x10FFFF times 52845 does not fit in 32.
  return static_cast<std::uint32_t>(((chave + static_cast<std::uint64_t>(estado)) * kMultiplicador) % kModulo);
}

std::uint32_t Deslocamento(std::uint32_t estado) { return (estado / 256) % kModuloDeslocamento; }

// A symbol outside the alphabet counts as index 0, so damaged text gives wrong characters rather
// than an exception.
int IndiceNoAlfabeto(char simbolo) {
  const auto posicao = kAlfabeto.find(simbolo);
  return posicao == std::string_view::npos ? 0 : static_cast<int>(posicao);
}

constexpr std::string_view kBase64 = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr std::size_t kColunasBase64 = 76;

std::string LeArquivo(const std::filesystem::path& arquivo) {
  std::optional<std::string> conteudo = platform::ReadFileContent(arquivo);
  if (!conteudo) throw EFOpenError("Não é possível abrir o arquivo \"" + platform::Utf8FromPath(arquivo) + "\".");
  // The move is needed because *conteudo is not a plain local name; without it the whole content
  // would be copied.
  return std::move(*conteudo);
}

// Every byte whose position in a period of L + 1 is k > 0 is combined with the low byte of the
// password's k-th character; the first byte of each period stays as it is.
bool CopiaCombinada(const std::filesystem::path& origem, const std::filesystem::path& destino,
                    const std::string& senha) {
  // The source is read whole before anything is written, so origem and destino may be the same
  // file.
  std::string bytes = LeArquivo(origem);
  const std::u32string chave = DecodeUtf8(senha);
  // Password "ab" gives a period of 3: bytes 0, 3 and 6 stay, bytes 1 and 4 meet 'a', bytes 2 and
  // 5 meet 'b'. An empty password skips the loop and makes a plain copy.
  const std::size_t periodo = chave.size() + 1;
  for (std::size_t i = 0; i < bytes.size() && !chave.empty(); ++i) {
    const std::size_t posicao = i % periodo;
    if (posicao > 0) bytes[i] = static_cast<char>(bytes[i] ^ static_cast<char>(chave[posicao - 1] & 0xFF));
  }
  // A copy that replaces a file keeps its permissions; a new one is its owner's only.
  try {
    platform::ReplaceFileContent(destino, bytes, destino);
  } catch (const std::exception&) {
    throw EFCreateError("Não é possível criar o arquivo \"" + platform::Utf8FromPath(destino) + "\".");
  }
  return true;
}

}  // namespace

TCriptografia& TCriptografia::get() {
  static TCriptografia instancia;
  return instancia;
}

std::string TCriptografia::encriptaString(const std::string& pValor, int pTamanho) const {
  std::u32string texto = DecodeUtf8(pValor);
  // pTamanho only pads, with NULs at which decriptaString stops; a longer text is not cut.
  if (pTamanho > 0 && texto.size() < static_cast<std::size_t>(pTamanho))
    texto.resize(static_cast<std::size_t>(pTamanho), U'\0');
  std::string resultado;
  resultado.reserve(texto.size() * 2);
  std::uint32_t estado = kEstadoInicial;
  for (std::size_t i = 0; i < texto.size(); ++i) {
    const std::uint32_t c = texto[i];
    const std::uint32_t x = (c ^ estado) & 0xFF;
    const std::uint32_t o = Deslocamento(estado);
    // Low half first, then high. For a first character 'A' (0x41) the state 0x5A3C gives x = 0x7D
    // and o = 90 % 21 = 6, hence indexes 6 + 13 = 19 and 6 + 7 = 13.
    resultado += kAlfabeto[o + (x & 15)];
    resultado += kAlfabeto[o + (x >> 4)];
    estado = ProximoEstado(estado ^ c, i + 1);
  }
  return resultado;
}

std::string TCriptografia::decriptaString(const std::string& pValor) const {
  std::string resultado;
  std::uint32_t estado = kEstadoInicial;
  for (std::size_t par = 0; par * 2 < pValor.size(); ++par) {
    std::uint32_t codigo = 0;
    if (par * 2 + 1 < pValor.size()) {
      // Both symbols were shifted by o, which adds o + 16 * o = 17 * o. With indexes 19 and 13 and
      // o = 6, 19 + 208 - 102 = 125 = 0x7D, and the XOR with 0x3C gives 0x41 again.
      const int x = IndiceNoAlfabeto(pValor[par * 2]) + 16 * IndiceNoAlfabeto(pValor[par * 2 + 1]) -
                    17 * static_cast<int>(Deslocamento(estado));
      codigo = (static_cast<std::uint32_t>(x) ^ estado) & 0xFF;
    }
    if (codigo == 0) break;  // the padding, or the end of the text
    AppendUtf8(resultado, static_cast<char32_t>(codigo));
    estado = ProximoEstado(estado ^ codigo, par + 1);
  }
  return resultado;
}

std::string TCriptografia::EncriptaASCII(const std::string& pString, std::uint16_t pTamanho) const {
  std::u32string texto = DecodeUtf8(pString);
  constexpr std::size_t kTamanhoMinimo = 11;
  if (pTamanho < 10 && texto.size() < kTamanhoMinimo) texto.resize(kTamanhoMinimo, U' ');
  std::string resultado;
  // Goes from the last position to the first, so the codes come out reversed: "AB" with pTamanho 2
  // gives "066065". Characters beyond pTamanho are left out, and positions past the text are
  // written as spaces, "032".
  for (std::size_t i = pTamanho; i >= 1; --i) {
    const std::uint32_t codigo = i <= texto.size() ? texto[i - 1] : U' ';
    // The remainder keeps at most three digits, without which the subtraction below could wrap
    // round.
    const std::string digitos = std::to_string(codigo % 1000);
    resultado += std::string(3 - digitos.size(), '0') + digitos;
  }
  return resultado;
}

std::string TCriptografia::DecriptaASCII(const std::string& pString, std::uint16_t pTamanho) const {
  return TFuncoesTexto().Descripta(pString, pTamanho);
}

std::string TCriptografia::EncriptaBase64(const std::string& pString) const {
  std::string resultado;
  std::size_t coluna = 0;
  auto acrescenta = [&](char c) {
    // The break goes in before the next character, so a full last line is not followed by an empty
    // one.
    if (coluna == kColunasBase64) {
      resultado += "\r\n";
      coluna = 0;
    }
    resultado += c;
    ++coluna;
  };
  for (std::size_t i = 0; i < pString.size(); i += 3) {
    const std::size_t restantes = pString.size() - i;
    // Missing bytes of the last group stay zero and are marked by '=': "A" gives 0x410000, indexes
    // 16 and 16, and so "QQ==".
    std::uint32_t bloco = static_cast<unsigned char>(pString[i]) << 16;
    if (restantes > 1) bloco |= static_cast<unsigned char>(pString[i + 1]) << 8;
    if (restantes > 2) bloco |= static_cast<unsigned char>(pString[i + 2]);
    acrescenta(kBase64[(bloco >> 18) & 63]);
    acrescenta(kBase64[(bloco >> 12) & 63]);
    acrescenta(restantes > 1 ? kBase64[(bloco >> 6) & 63] : '=');
    acrescenta(restantes > 2 ? kBase64[bloco & 63] : '=');
  }
  return resultado;
}

std::string TCriptografia::DecriptaBase64(const std::string& pString) const {
  std::string resultado;
  std::uint32_t acumulado = 0;
  int bits = 0;
  for (const char c : pString) {
    if (c == '=') break;
    const auto valor = kBase64.find(c);
    // Skips the line breaks that EncriptaBase64 inserts, and any other character outside the
    // alphabet.
    if (valor == std::string_view::npos) continue;
    acumulado = (acumulado << 6) | static_cast<std::uint32_t>(valor);
    bits += 6;
    // Bits left over at the end are dropped: "QQ" carries 12, of which 8 form 'A' and 4 are
    // filler.
    if (bits >= 8) {
      bits -= 8;
      resultado += static_cast<char>((acumulado >> bits) & 0xFF);
    }
  }
  return resultado;
}

// The extension is replaced, not appended: nota.txt gives nota.corvane. The caller must remember
// "txt" to pass it to decriptaArquivo. The callback is not called.
bool TCriptografia::encriptaArquivo(const std::string& pArquivo, const std::string& pSenha,
                                    [[maybe_unused]] const TCallBack& pCallBAck) const {
  return CopiaCombinada(platform::PathFromUtf8(pArquivo),
                        platform::PathFromUtf8(pArquivo).replace_extension(".corvane"), pSenha);
}

// pExtensao comes without its dot, which is added here. A wrong password is not detected: it gives
// wrong bytes and still returns true.
bool TCriptografia::decriptaArquivo(const std::string& pArquivo, const std::string& pSenha,
                                    const std::string& pExtensao, [[maybe_unused]] const TCallBack& pCallBAck) const {
  return CopiaCombinada(platform::PathFromUtf8(pArquivo),
                        platform::PathFromUtf8(pArquivo).replace_extension(platform::PathFromUtf8("." + pExtensao)),
                        pSenha);
}
