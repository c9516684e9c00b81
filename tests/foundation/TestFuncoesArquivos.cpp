/*
 * Tests the file and text helpers of TFuncoes: version numbers, names taken from addresses,
 * shortened paths, empty folders, the last lines of a log, file sizes and their display text. Pure
 * text functions run through case tables, and the others work on real files inside a TempDir.
 * Missing files and folders are expected to give quiet results, while an existing file that cannot
 * be opened must raise. SocketFile provides that last situation.
 */
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/Platform.Paths.h"
#include "TempDir.h"
#include "foundation/Util.Exception.h"
#include "helpers/Util.Funcoes.h"

namespace {

TFuncoes& F() { return TFuncoes::get(); }

// A file that exists but that nobody, not even root, can open for reading: a bound socket.
class SocketFile {
 public:
  explicit SocketFile(const std::filesystem::path& caminho) : descritor_(socket(AF_UNIX, SOCK_STREAM, 0)) {
    sockaddr_un endereco{};
    endereco.sun_family = AF_UNIX;
    // endereco starts zeroed and the copy leaves the last byte alone, so the path stays
    // null-terminated.
    std::strncpy(endereco.sun_path, caminho.c_str(), sizeof(endereco.sun_path) - 1);
    // bind is what creates the entry in the file system. A failure is kept in bound_ instead of
    // raised, so tests must assert bound() before relying on the file.
    bound_ = bind(descritor_, reinterpret_cast<sockaddr*>(&endereco), sizeof(endereco)) == 0;
  }
  // Closing does not remove the entry from the folder; it stays there until the folder is cleaned
  // up.
  ~SocketFile() { close(descritor_); }
  // Two copies would close the same descriptor twice.
  SocketFile(const SocketFile&) = delete;
  SocketFile& operator=(const SocketFile&) = delete;
  bool bound() const { return bound_; }

 private:
  int descritor_;
  bool bound_ = false;
};

TEST(VersaoEmNumero, Cases) {
  struct Caso {
    std::string versao;
    int numero;
  };
  // Digits are kept, the letters a to e stand for 1 to 5, other characters are skipped, and text
  // from an opening parenthesis on is dropped. The result stops at seven digits, and one of
  // exactly six gets a zero appended: "v.30.01a0" collects 300110 and becomes 3001100, while the
  // five digits of "v.29.08a" stay 29081.
  const std::vector<Caso> casos = {
      {"v.29.07ea0 (RC)", 2907510},
      {"v.29.07EA0(beta)", 2907510},
      {"v.30.01a0", 3001100},
      {"v.29.08a", 29081},
      {"1.2.3", 123},
      {"12.3.45", 12345},
      {"3.2.10.1", 32101},
      {"123456", 1234560},
      {"1.2.3.4.5.6.7.8.9", 1234567},
      {"29.07.b.c.d.f.g", 2907234},
      {"(RC) 1.2", 0},
      {" ", 0},
      {"", 0},
      {"versão", 5},  // only its "e" stands for a digit
      {"h.i.j", 0},
      {"-1.2+3", 123},
      {"1ç2", 12},
      {"9999999999", 9999999},
  };
  for (const auto& caso : casos) EXPECT_EQ(F().VersaoEmNumero(caso.versao), caso.numero) << "[" << caso.versao << "]";
}

TEST(VersaoEmNumero, ComparesPublishedVersionsInOrder) {
  // The appended zero matters here: without it 300110 would be smaller than 2907510, and version
  // 30 would look older than 29.
  EXPECT_GT(F().VersaoEmNumero("v.30.01a0"), F().VersaoEmNumero("v.29.07ea0 (RC)"));
  EXPECT_GT(F().VersaoEmNumero("v.29.07eb0"), F().VersaoEmNumero("v.29.07ea0"));
}

TEST(ExtractFileNameFromURL, Cases) {
  struct Caso {
    std::string endereco;
    std::string nome;
  };
  // The name is what follows the last slash or colon, which is why a bare host with a port gives
  // the port. Text with neither comes back whole, and a trailing slash gives an empty name.
  const std::vector<Caso> casos = {
      {"https://downloads.exemplo.com.br/pasta/Oriel_29_07.zip", "Oriel_29_07.zip"},
      {"https://downloads.exemplo.com.br/pasta/", ""},
      {"arquivo.zip", "arquivo.zip"},
      {"c:arquivo.zip", "arquivo.zip"},
      {"http://host:8080", "8080"},
      {"", ""},
  };
  for (const auto& caso : casos) EXPECT_EQ(F().ExtractFileNameFromURL(caso.endereco), caso.nome) << caso.endereco;
}

TEST(RetornaCaminhoAplicacaoAtual, IsTheExecutablesFolderWithASeparator) {
  const auto pasta = F().RetornaCaminhoAplicacaoAtual();
  ASSERT_FALSE(pasta.empty());
  EXPECT_EQ(pasta.back(), '/');
  // The file name is appended directly, which works only because the folder already ends in a
  // separator.
  EXPECT_TRUE(std::filesystem::exists(pasta + platform::Utf8FromPath(platform::ExecutablePath().filename())));
}

TEST(ReduzTamanhoPatchFile, Cases) {
  struct Caso {
    std::string caminho;
    int tamanho;
    std::string esperado;
  };
  // Text up to tamanho + 3 characters stays whole. Beyond that the result is a prefix, two dots,
  // and the last separator with the name, filling tamanho: for 18, "/arquivo.txt" takes 12 and the
  // dots 2, leaving 4 for "/pas". The name is never cut, so a small tamanho is exceeded. Lengths
  // count characters, not bytes, as the accented path shows.
  const std::vector<Caso> casos = {
      {"/a/b/c/d/e.tx", 10, "/a/b/c/d/e.tx"},  // exactly tamanho + 3 characters
      {"/a/b/c/d/e.txt", 10, "/a../e.txt"},
      {"/pasta/sub/arquivo.txt", 20, "/pasta/sub/arquivo.txt"},
      {"/pasta/sub/arquivo.txt", 18, "/pas../arquivo.txt"},
      {"/pasta/sub/arquivo.txt", 15, "/../arquivo.txt"},
      {"/pasta/sub/arquivo.txt", 5, "../arquivo.txt"},
      {"C:\\Sistemas\\Oriel\\VERSOES_N\\Oriel.exe", 20, "C:\\Siste..\\Oriel.exe"},
      {"/relatórios/ação/sáida.txt", 16, "/rel../sáida.txt"},
      {"arquivo_de_nome_longo.txt", 5, "../arquivo_de_nome_longo.txt"},
  };
  for (const auto& caso : casos) {
    EXPECT_EQ(F().ReduzTamanhoPatchFile(caso.caminho, caso.tamanho), caso.esperado)
        << caso.caminho << " " << caso.tamanho;
  }
}

TEST(CopyRight, Cases) {
  struct Caso {
    std::string texto;
    int quantidade;
    std::string esperado;
  };
  // Counts characters, not UTF-8 bytes: the last 2 of "ação" occupy three bytes. A count beyond
  // the length returns the whole text, and zero or less returns nothing.
  const std::vector<Caso> casos = {
      {"abcdef", 3, "def"}, {"ab", 5, "ab"}, {"abc", 3, "abc"}, {"abc", 0, ""},
      {"abc", -2, ""},      {"", 2, ""},     {"ação", 2, "ão"}, {"ação", 3, "ção"},
  };
  for (const auto& caso : casos) EXPECT_EQ(F().CopyRight(caso.texto, caso.quantidade), caso.esperado) << caso.texto;
}

TEST(ValidaDiretorioVazio, TrueOnlyForAMissingOrEmptyFolder) {
  TempDir pasta;
  // A folder that does not exist counts as empty.
  EXPECT_TRUE(F().ValidaDiretorioVazio(platform::Utf8FromPath(pasta / "nao_existe")));
  EXPECT_TRUE(F().ValidaDiretorioVazio(platform::Utf8FromPath(pasta.path())));

  std::filesystem::create_directory(pasta / "sub");
  // An empty subfolder is already content for its parent.
  EXPECT_FALSE(F().ValidaDiretorioVazio(platform::Utf8FromPath(pasta.path())));
  EXPECT_TRUE(F().ValidaDiretorioVazio(platform::Utf8FromPath(pasta / "sub")));

  // Hidden files count as content too.
  WriteWholeFile(pasta / "sub" / ".oculto", "x");
  EXPECT_FALSE(F().ValidaDiretorioVazio(platform::Utf8FromPath(pasta / "sub")));
}

class RetornaUltimasLinhasArquivo : public ::testing::Test {
 protected:
  // Writes the text to the same log.txt for every case and reads it back through the function
  // under test.
  std::string Ultimas(const std::string& conteudo, int linhas) {
    WriteWholeFile(pasta_ / "log.txt", conteudo);
    return F().RetornaUltimasLinhasArquivo(platform::Utf8FromPath(pasta_ / "log.txt"), linhas);
  }
  TempDir pasta_;
};

TEST_F(RetornaUltimasLinhasArquivo, Cases) {
  struct Caso {
    std::string conteudo;
    int linhas;
    std::string esperado;
  };
  const std::string tres = "primeira\n  segunda  \n\tterceira\n";
  // -1 means every line, while other negative numbers and zero give nothing. Lines are trimmed and
  // each is followed by " | ", the last included. CR, LF and CRLF all end a line, a final line
  // needs no terminator, an empty line still produces its separator, and a leading UTF-8 byte
  // order mark is dropped.
  const std::vector<Caso> casos = {
      {tres, -1, "primeira | segunda | terceira | "},
      {tres, 3, "primeira | segunda | terceira | "},
      {tres, 10, "primeira | segunda | terceira | "},
      {tres, 2, "segunda | terceira | "},
      {tres, 1, "terceira | "},
      {tres, 0, ""},
      {tres, -2, ""},
      {"a\r\nb\r\nc", 2, "b | c | "},
      {"a\rb\rc\r", -1, "a | b | c | "},
      {"\xEF\xBB\xBFum\ndois\n", -1, "um | dois | "},
      {"a\n\n", -1, "a |  | "},
      {"", -1, ""},
  };
  for (const auto& caso : casos) EXPECT_EQ(Ultimas(caso.conteudo, caso.linhas), caso.esperado) << caso.linhas;
}

TEST_F(RetornaUltimasLinhasArquivo, EmptyForAMissingFileOrAFolder) {
  EXPECT_EQ(F().RetornaUltimasLinhasArquivo(platform::Utf8FromPath(pasta_ / "nao_existe.txt"), -1), "");
  EXPECT_EQ(F().RetornaUltimasLinhasArquivo(platform::Utf8FromPath(pasta_.path()), -1), "");
}

TEST_F(RetornaUltimasLinhasArquivo, RaisesWhenTheFileCannotBeRead) {
  SocketFile socket(pasta_ / "socket");
  ASSERT_TRUE(socket.bound());
  // Opening a socket's path as a file fails even for root, so the failure does not depend on
  // permissions or on who runs the test.
  EXPECT_THROW(F().RetornaUltimasLinhasArquivo(platform::Utf8FromPath(pasta_ / "socket"), -1), Exception);
}

TEST(TamanhoArquivo, SizeOfAnExistingFileAndZeroOtherwise) {
  TempDir pasta;
  WriteWholeFile(pasta / "dados.bin", std::string(1234, 'x'));
  WriteWholeFile(pasta / "vazio.bin", "");
  EXPECT_EQ(F().TamanhoArquivo(platform::Utf8FromPath(pasta / "dados.bin")), 1234);
  EXPECT_EQ(F().TamanhoArquivo(platform::Utf8FromPath(pasta / "vazio.bin")), 0);
  EXPECT_EQ(F().TamanhoArquivo(platform::Utf8FromPath(pasta / "nao_existe.bin")), 0);
  // A folder has no file size to report and gives 0, like a missing file.
  EXPECT_EQ(F().TamanhoArquivo(platform::Utf8FromPath(pasta.path())), 0);
}

TEST(TamanhoArquivo, RaisesWhenTheFileCannotBeOpened) {
  TempDir pasta;
  SocketFile socket(pasta / "socket");
  ASSERT_TRUE(socket.bound());
  try {
    F().TamanhoArquivo(platform::Utf8FromPath(pasta / "socket"));
    FAIL() << "no error raised";
  } catch (const Exception& erro) {
    // Compares only the start and the presence of the file name, since the rest of the text may
    // carry a system-dependent reason.
    EXPECT_TRUE(erro.Message().starts_with("Falha ao capturar tamanho do arquivo: ")) << erro.Message();
    EXPECT_NE(erro.Message().find("socket"), std::string::npos) << erro.Message();
  }
}

// Fixes the decimal point so that the table does not depend on the process-wide separator.
TFormatSettings ComPonto() {
  TFormatSettings formato;
  formato.DecimalSeparator = '.';
  return formato;
}

enum class Entrada { Bytes, Kilobytes, Megabytes };

std::string TamanhoEmTexto(Entrada entrada, double tamanho, bool arredondado) {
  switch (entrada) {
    case Entrada::Bytes:
      // Sizes travel as double so that one table serves all three units; the byte counts are whole
      // and far below 2^53, so the cast loses nothing.
      return F().TamanhoArquivoFromBytesToString(static_cast<std::int64_t>(tamanho), arredondado, ComPonto());
    case Entrada::Kilobytes:
      return F().TamanhoArquivoFromKilobytesToString(tamanho, arredondado, ComPonto());
    case Entrada::Megabytes:
      return F().TamanhoArquivoFromMegabytesToString(tamanho, arredondado, ComPonto());
  }
  return {};
}

TEST(TamanhoArquivoToString, Cases) {
  struct Caso {
    Entrada entrada;
    double tamanho;
    bool arredondado;
    std::string esperado;
  };
  using enum Entrada;
  // With arredondado the step between units is 1000, otherwise 1024. The unit is chosen before
  // rounding to two decimals, so 1048575 bytes are 1023.999 KB and print as "1024.00 KB". Text
  // starts at KB and stops at GB, and a value is not moved to a unit smaller than its input, hence
  // "0.00 MB". Negative sizes are never promoted: -3000000000 / 1024 prints as "-2929687.50 KB".
  const std::vector<Caso> casos = {
      {Bytes, 0, true, "Nenhum"},
      {Bytes, 0, false, "Nenhum"},
      {Bytes, 512, false, "0.50 KB"},
      {Bytes, 1048575, false, "1024.00 KB"},
      {Bytes, 1048576, false, "1.00 MB"},
      {Bytes, 1073741823, false, "1024.00 MB"},
      {Bytes, 1073741824, false, "1.00 GB"},
      {Bytes, 999999, true, "1000.00 KB"},
      {Bytes, 1000000, true, "1.00 MB"},
      {Bytes, 999999999, true, "1000.00 MB"},
      {Bytes, 1500000000, true, "1.50 GB"},
      {Bytes, 5000000000000, true, "5000.00 GB"},
      {Bytes, -1500, true, "-1.50 KB"},
      {Bytes, -3000000000, false, "-2929687.50 KB"},
      {Kilobytes, 0, true, "Nenhum"},
      {Kilobytes, 500, true, "500.00 KB"},
      {Kilobytes, 999.99, true, "999.99 KB"},
      {Kilobytes, 1000, true, "1.00 MB"},
      {Kilobytes, 999999, true, "1000.00 MB"},
      {Kilobytes, 1000000, true, "1.00 GB"},
      {Kilobytes, 1023, false, "1023.00 KB"},
      {Kilobytes, 1024, false, "1.00 MB"},
      {Kilobytes, 1048576, false, "1.00 GB"},
      {Kilobytes, 1536, false, "1.50 MB"},
      {Kilobytes, -3, true, "-3.00 KB"},
      {Megabytes, 0, false, "Nenhum"},
      {Megabytes, 512, false, "512.00 MB"},
      {Megabytes, 1023.5, false, "1023.50 MB"},
      {Megabytes, 1024, false, "1.00 GB"},
      {Megabytes, 999, true, "999.00 MB"},
      {Megabytes, 1000, true, "1.00 GB"},
      {Megabytes, 2.5, true, "2.50 MB"},
      {Megabytes, -1, true, "-1.00 MB"},
      {Megabytes, 0.001, true, "0.00 MB"},
  };
  for (const auto& caso : casos) {
    EXPECT_EQ(TamanhoEmTexto(caso.entrada, caso.tamanho, caso.arredondado), caso.esperado)
        << static_cast<int>(caso.entrada) << " " << caso.tamanho << " " << caso.arredondado;
  }
}

TEST(TamanhoArquivoToString, UsesTheProcessDecimalSeparatorByDefault) {
  // No settings are passed, so the comma comes from the process-wide ones: 1536 / 1024 = 1.5.
  EXPECT_EQ(F().TamanhoArquivoFromBytesToString(1536, false), "1,50 KB");
  EXPECT_EQ(F().TamanhoArquivoFromKilobytesToString(1.5, true), "1,50 KB");
  EXPECT_EQ(F().TamanhoArquivoFromMegabytesToString(1.5, true), "1,50 MB");
}

}  // namespace
