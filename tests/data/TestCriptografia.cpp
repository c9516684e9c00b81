/*
 * Pins down the text scrambling, the three-digit code, Base64 and the scrambling of files. Random
 * texts are sent there and back, and fixed results guard the exact format, which data already
 * stored depends on. Scrambling and the three-digit code work on characters up to U+00FF and take
 * lengths in characters, whereas Base64 works on the UTF-8 bytes. File scrambling writes its
 * result beside the source under another extension.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "TempDir.h"
#include "data/Util.Criptografia.h"
#include "foundation/Util.Utf8.h"
#include "platform/Platform.Paths.h"

namespace {

TCriptografia& Cripto() { return TCriptografia::get(); }

// Random texts of characters up to U+00FF, rich in the accented letters of Portuguese.
std::string TextoAleatorio(std::mt19937& gerador, std::size_t tamanho) {
  static const std::u32string kAcentuadas = U"çÇãÃáÁàâêéÉíóôõúüñ";
  // Starts at 1, so no text contains U+0000. About a third of the characters come from the
  // accented list instead.
  std::uniform_int_distribution<int> qualquer(1, 255);
  std::uniform_int_distribution<int> escolha(0, 2);
  std::uniform_int_distribution<std::size_t> acentuada(0, kAcentuadas.size() - 1);
  // Built as UTF-32 so that `tamanho` counts characters; the UTF-8 result may have up to twice as
  // many bytes.
  std::u32string texto;
  for (std::size_t i = 0; i < tamanho; ++i)
    texto += escolha(gerador) == 0 ? kAcentuadas[acentuada(gerador)] : static_cast<char32_t>(qualquer(gerador));
  return EncodeUtf8(texto);
}

// True for an empty text, which the round with length 0 relies on.
bool SoLetrasMaiusculasEDigitos(const std::string& texto) {
  for (const char c : texto)
    if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z'))) return false;
  return true;
}

constexpr std::size_t kTamanhoMaximo = 255;

TEST(Criptografia, RoundTripOfRandomTextsOfEveryLength) {
  // A fixed seed repeats the same texts on each run, so a failure can be reproduced.
  std::mt19937 gerador(20261217);
  for (std::size_t tamanho = 0; tamanho <= kTamanhoMaximo; ++tamanho) {
    const std::string texto = TextoAleatorio(gerador, tamanho);
    const std::string embaralhado = Cripto().encriptaString(texto, static_cast<int>(tamanho));
    // Two symbols per character, whatever its size in UTF-8: 255 characters give 510.
    ASSERT_EQ(embaralhado.size(), 2 * tamanho);
    ASSERT_TRUE(SoLetrasMaiusculasEDigitos(embaralhado)) << embaralhado;
    ASSERT_EQ(Cripto().decriptaString(embaralhado), texto) << "tamanho " << tamanho;
  }
}

TEST(Criptografia, LargerTargetLengthPadsAndVanishesOnTheWayBack) {
  std::mt19937 gerador(7);
  for (int alvo : {1, 8, 32, 64}) {
    const std::string texto = TextoAleatorio(gerador, 5);
    const std::string embaralhado = Cripto().encriptaString(texto, alvo);
    // A target below the text's length cuts nothing: for 5 characters, target 1 gives 10 symbols
    // and target 32 gives 64.
    EXPECT_EQ(embaralhado.size(), 2u * static_cast<std::size_t>(std::max(alvo, 5)));
    EXPECT_EQ(Cripto().decriptaString(embaralhado), texto);
  }
}

TEST(Criptografia, EmptyText) {
  EXPECT_EQ(Cripto().encriptaString("", 0), "");
  EXPECT_EQ(Cripto().decriptaString(""), "");
  // A text made up of padding alone comes back empty.
  EXPECT_EQ(Cripto().decriptaString(Cripto().encriptaString("", 6)), "");
}

TEST(Criptografia, OnlyTheLastPairChangesWhenOnlyTheLastCharacterChanges) {
  const std::string a = Cripto().encriptaString("SenhaSecreta1", 13);
  const std::string b = Cripto().encriptaString("SenhaSecreta2", 13);
  ASSERT_EQ(a.size(), b.size());
  // 13 characters give 26 symbols, of which the first 24 agree: a pair does not depend on the
  // characters after it.
  EXPECT_EQ(a.substr(0, a.size() - 2), b.substr(0, b.size() - 2));
  EXPECT_NE(a.substr(a.size() - 2), b.substr(b.size() - 2));
}

TEST(Criptografia, DoesNotKeepTheTextInPlain) {
  const std::string embaralhado = Cripto().encriptaString("SYSDBA", 6);
  EXPECT_EQ(embaralhado.find("SYSDBA"), std::string::npos);
  // Equal characters in neighbouring places give different pairs.
  EXPECT_NE(Cripto().encriptaString("AAAAAA", 6).substr(0, 2), Cripto().encriptaString("AAAAAA", 6).substr(2, 2));
}

TEST(Criptografia, SymbolOutsideTheAlphabetOrWithoutAPairDoesNotBreak) {
  const std::string embaralhado = Cripto().encriptaString("abc", 3);
  // Six symbols plus one: the symbol left without a pair adds no character.
  EXPECT_EQ(Cripto().decriptaString(embaralhado + "Q").size(), 3u);
  // Only the absence of an exception is promised here, not what the text becomes.
  EXPECT_NO_THROW(Cripto().decriptaString("ab!?zz"));
}

TEST(Criptografia, ThreeDigits) {
  // The characters come out last first: B is 066 and A is 065.
  EXPECT_EQ(Cripto().EncriptaASCII("AB", 2), "066065");
  EXPECT_EQ(Cripto().DecriptaASCII("066065", 2), "AB");
  // The code is that of the character, U+00E9, and not of its two UTF-8 bytes.
  EXPECT_EQ(Cripto().EncriptaASCII("é", 1), "233");
  EXPECT_EQ(Cripto().DecriptaASCII(Cripto().EncriptaASCII("Informação!", 11), 11), "Informação!");
  // A short text is padded with blanks before it is encoded.
  EXPECT_EQ(Cripto().EncriptaASCII("A", 3), "032032065");
  EXPECT_THROW(Cripto().DecriptaASCII("06x065", 2), EConvertError);
}

TEST(Criptografia, Base64) {
  EXPECT_EQ(Cripto().EncriptaBase64(""), "");
  EXPECT_EQ(Cripto().EncriptaBase64("f"), "Zg==");
  EXPECT_EQ(Cripto().EncriptaBase64("fo"), "Zm8=");
  EXPECT_EQ(Cripto().EncriptaBase64("foo"), "Zm9v");
  // Five UTF-8 bytes make eight symbols, the last of them padding.
  EXPECT_EQ(Cripto().EncriptaBase64("ção"), "w6fDo28=");
  const std::string longo(100, 'x');
  const std::string codificado = Cripto().EncriptaBase64(longo);
  // 100 bytes make 136 symbols: a line of 76, a break, and 60 more with no break at the end.
  ASSERT_EQ(codificado.find("\r\n"), 76u);
  EXPECT_EQ(codificado.find("\r\n", 78), std::string::npos);
  EXPECT_EQ(Cripto().DecriptaBase64(codificado), longo);
  EXPECT_EQ(Cripto().DecriptaBase64("w6fDo28="), "ção");
}

TEST(Criptografia, FileScrambledAndRestored) {
  TempDir pasta;
  std::string bytes;
  // Covers all 256 byte values, so a change to zeros or line ends would show.
  for (int i = 0; i < 1000; ++i) bytes += static_cast<char>(i % 256);
  WriteWholeFile(pasta / "dados.txt", bytes);

  ASSERT_TRUE(Cripto().encriptaArquivo(platform::Utf8FromPath(pasta / "dados.txt"), "sênha", nullptr));
  const std::string embaralhado = ReadWholeFile(pasta / "dados.corvane");
  ASSERT_EQ(embaralhado.size(), bytes.size());
  // The pattern repeats every six bytes: one left as it is, then one for each of the password's
  // five characters. Byte 1 is combined with 's', byte 2 with 0xEA, the single-byte code of 'ê',
  // and byte 6 is again unchanged.
  EXPECT_EQ(embaralhado[0], bytes[0]);
  EXPECT_EQ(static_cast<unsigned char>(embaralhado[1]), static_cast<unsigned char>(bytes[1] ^ 's'));
  EXPECT_EQ(static_cast<unsigned char>(embaralhado[2]), static_cast<unsigned char>(bytes[2] ^ 0xEA));
  EXPECT_EQ(embaralhado[6], bytes[6]);

  // Removed so that the file read below can only come from the restoring call.
  std::filesystem::remove(pasta / "dados.txt");
  ASSERT_TRUE(Cripto().decriptaArquivo(platform::Utf8FromPath(pasta / "dados.corvane"), "sênha", "txt", nullptr));
  EXPECT_EQ(ReadWholeFile(pasta / "dados.txt"), bytes);
}

TEST(Criptografia, EmptyPasswordCopiesUnchanged) {
  TempDir pasta;
  WriteWholeFile(pasta / "a.bin", "conteúdo");
  ASSERT_TRUE(Cripto().encriptaArquivo(platform::Utf8FromPath(pasta / "a.bin"), "", nullptr));
  EXPECT_EQ(ReadWholeFile(pasta / "a.corvane"), "conteúdo");
}

TEST(Criptografia, MissingFileRaisesAFileError) {
  TempDir pasta;
  EXPECT_THROW(Cripto().encriptaArquivo(platform::Utf8FromPath(pasta / "nada.txt"), "x", nullptr), EFOpenError);
  // A source that cannot be opened must not leave an output file behind.
  EXPECT_FALSE(std::filesystem::exists(pasta / "nada.corvane"));
}

}  // namespace
