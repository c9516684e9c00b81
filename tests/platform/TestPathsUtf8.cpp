/*
 * Checks that UTF-8 text and file system paths convert into each other without loss, and that a
 * file made through OpenFileStream is listed under the name asked for. Each entry of kNomes goes
 * through both PathsUtf8Test cases, first in memory and then by way of a real folder. A separate
 * test settles what each stream mode does to a file that already exists.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "TempDir.h"
#include "platform/Platform.Files.h"
#include "platform/Platform.Paths.h"

namespace {

struct Nome {
  const char* Caso;
  const char* Texto;
};

// googletest finds this by argument-dependent lookup when it prints a parameter; without it a
// failure would show the raw bytes of the two pointers.
void PrintTo(const Nome& nome, std::ostream* saida) { *saida << nome.Caso; }

// Names as the programs build them: accented Portuguese, characters beyond the ANSI code page of
// a Brazilian Windows, and a four-byte character (a surrogate pair in UTF-16).
const Nome kNomes[] = {{"Accents", "Configuração.ini"},
                       {"AccentsInFolderAndFile", "Ação/Relatório Ç.txt"},
                       {"OutsideTheAnsiCodePage", "日本語.log"},
                       {"FourByteCharacter", "nota \xF0\x9F\x93\x84.txt"},
                       {"Ascii", "plain.txt"}};

class PathsUtf8Test : public ::testing::TestWithParam<Nome> {};

TEST_P(PathsUtf8Test, TextAndPathConvertBothWays) {
  const std::string texto = GetParam().Texto;
  EXPECT_EQ(platform::Utf8FromPath(platform::PathFromUtf8(texto)), texto);
}

TEST_P(PathsUtf8Test, FileMadeUnderTheNameIsListedUnderTheSameText) {
  TempDir pasta;
  const std::string texto = GetParam().Texto;
  const std::filesystem::path arquivo = pasta.path() / platform::PathFromUtf8(texto);
  // For a name without a folder the parent is the temporary folder itself, which is left as it is.
  std::filesystem::create_directories(arquivo.parent_path());
  std::FILE* stream = platform::OpenFileStream(arquivo, "wb");
  ASSERT_NE(stream, nullptr) << texto;
  ASSERT_EQ(std::fclose(stream), 0);

  // What the system lists is the name we asked for, not a code page's garbled form of it.
  std::string listado;
  // The walk is recursive because a name may hold a folder: the file of "Ação/Relatório Ç.txt"
  // lies one level down, and the relative path puts the folder back in front of it.
  for (const auto& entrada : std::filesystem::recursive_directory_iterator(pasta.path()))
    if (entrada.is_regular_file()) listado = platform::Utf8FromPath(entrada.path().lexically_relative(pasta.path()));
  // Compared as paths and not as text, since a listing on Windows may separate folders with a
  // backslash where kNomes has a slash.
  EXPECT_EQ(platform::PathFromUtf8(listado), platform::PathFromUtf8(texto));
  EXPECT_EQ(platform::Utf8FromPath(arquivo.filename()),
            platform::Utf8FromPath(platform::PathFromUtf8(texto).filename()));
}

// googletest accepts only ASCII letters, digits and underscores in these names and needs them
// distinct, so they come from Caso and not from Texto.
INSTANTIATE_TEST_SUITE_P(Names, PathsUtf8Test, ::testing::ValuesIn(kNomes),
                         [](const ::testing::TestParamInfo<Nome>& caso) { return std::string(caso.param.Caso); });

TEST(OpenFileStreamTest, ModesKeepTheirMeaning) {
  TempDir pasta;
  const std::filesystem::path arquivo = pasta / "Configuração.ini";
  const auto escreve = [&](const char* modo, const std::string& texto) {
    std::FILE* stream = platform::OpenFileStream(arquivo, modo);
    if (!stream) return false;
    const bool gravou = std::fwrite(texto.data(), 1, texto.size(), stream) == texto.size();
    // fclose stands first so that the stream is closed after a short write too; it also reports
    // buffered bytes that could not be written.
    return std::fclose(stream) == 0 && gravou;
  };

  // Each step builds on the content the last one left: created, refused without a change, appended
  // to, then emptied and rewritten.
  ASSERT_TRUE(escreve("wbx", "primeiro"));
  EXPECT_FALSE(escreve("wbx", "segundo")) << "an exclusive creation must refuse an existing file";
  EXPECT_EQ(ReadWholeFile(arquivo), "primeiro");
  ASSERT_TRUE(escreve("ab", "+mais"));
  EXPECT_EQ(ReadWholeFile(arquivo), "primeiro+mais");
  ASSERT_TRUE(escreve("wb", "novo\n"));
  EXPECT_EQ(ReadWholeFile(arquivo), "novo\n") << "binary mode writes the line end as it is";

  std::FILE* leitura = platform::OpenFileStream(arquivo, "rb");
  ASSERT_NE(leitura, nullptr);
  char lido[16] = {};
  // Sixteen bytes are asked for and five come: "novo" and one line feed. A line end written as two
  // characters would make six.
  EXPECT_EQ(std::fread(lido, 1, sizeof lido, leitura), 5u);
  EXPECT_EQ(std::fclose(leitura), 0);
  EXPECT_EQ(platform::OpenFileStream(pasta / "ausente.txt", "rb"), nullptr);
}

}  // namespace
