/*
 * Takes log entries on a round trip: TLogArquivo writes them, the file is read back whole, and
 * LinhasDoLog splits it into fields that must equal what was logged. A second entry follows the
 * one under test, so the reader must find where the first ends from the start of the next. The
 * last test gives the reader handmade text instead, to see what it does with bytes that belong to
 * no entry.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LinhasDoLog.h"
#include "ManualClock.h"
#include "TempDir.h"
#include "foundation/Util.GlobalVAR.h"
#include "foundation/Util.LogArquivo.h"
#include "platform/Platform.Paths.h"

namespace {

// What the tests' reader of log entries makes of the lines the log writer writes.
struct CasoDeEntrada {
  const char* Nome;
  std::string Versao;
  const char* Remetente;  // nullptr: none
  char Nivel;             // 'D', 'I', 'A', 'E'
  std::string Texto;
  // The sender as the reader returns it, without the blanks that fill its column, or "*" where
  // none was given.
  std::string RemetenteLido;
};

void PrintTo(const CasoDeEntrada& caso, std::ostream* saida) { *saida << caso.Nome; }

class LinhasDoLogTest : public testing::TestWithParam<CasoDeEntrada> {
 protected:
  void TearDown() override { VersaoSistema = versaoAnterior_; }

  // Initialized when the fixture is built, before the test body sets the global version, so
  // TearDown can put the old one back.
  std::string versaoAnterior_ = VersaoSistema;
};

// Must stay above kCasos, which keeps its c_str(): globals of one file are initialized in order,
// and the pointer needs this string alive.
const std::string kRemetenteLongo(40, 'T');

// In the case with line breaks, the last line has a time, a version, a thread and a sender in
// brackets, but NADA is no level, so it must stay part of the text.
const CasoDeEntrada kCasos[] = {
    {"VersionWithSpaces", "v.29.07ea0 (ox)", "TfrmPainel", 'D', "Verificando", "TfrmPainel"},
    {"EmptyVersion", "", "TVeltraNFCeStarter", 'I', "Executando API: /opt/pdv/fiscald.exe", "TVeltraNFCeStarter"},
    {"NoSender", "v.1.0 (ts)", nullptr, 'A', "sem remetente", "*"},
    {"SenderLongerThanItsColumn", "v.1.0 (ts)", kRemetenteLongo.c_str(), 'E', "x", kRemetenteLongo},
    {"TextHoldingLineBreaksAndLinesThatStartWithATime", "v.1.0 (ts)", "TServico", 'E',
     "primeira\r\n2026-01-02 03:04:05 segunda : [x] \r\n2026-01-02 03:04:05 v.9 0000ABCD NADA   : [y] terceira",
     "TServico"},
    {"EmptyText", "v.1.0 (ts)", "TServico", 'I', "", "TServico"},
};

TEST_P(LinhasDoLogTest, ReadsBackEveryFieldTheWriterWrote) {
  const CasoDeEntrada& caso = GetParam();
  VersaoSistema = caso.Versao;
  TempDir pasta;
  ManualClock relogio{EncodeDate(2025, 7, 28) + EncodeTime(14, 35, 7, 0)};
  std::string conteudo;
  {
    TLogArquivo log("Teste", pasta.path(), relogio);
    const LogSender remetente = caso.Remetente ? LogSender(caso.Remetente) : LogSender(nullptr);
    switch (caso.Nivel) {
      case 'D':
        log.Debug(remetente, caso.Texto);
        break;
      case 'I':
        log.Info(remetente, caso.Texto);
        break;
      case 'A':
        log.Alerta(remetente, caso.Texto);
        break;
      default:
        log.Erro(remetente, caso.Texto);
        break;
    }
    log.Debug(nullptr, "seguinte");
    log.Flush();
    // Read while the log is still open: its destructor adds a closing line, which would make three
    // entries instead of two.
    conteudo = ReadWholeFile(platform::PathFromUtf8(log.NomeLog()));
  }

  const std::vector<LinhaDoLog> linhas = LinhasDoLog(conteudo);
  ASSERT_EQ(linhas.size(), 2u) << conteudo;
  const LinhaDoLog& lida = linhas[0];
  EXPECT_EQ(lida.Momento, "2025-07-28 14:35:07");
  EXPECT_EQ(lida.Versao, caso.Versao);
  EXPECT_EQ(lida.Thread.size(), 8u);
  EXPECT_EQ(lida.Nivel, std::string(caso.Nivel == 'D'   ? "DEBUG"
                                    : caso.Nivel == 'I' ? "INFO"
                                    : caso.Nivel == 'A' ? "ALERTA"
                                                        : "ERRO"));
  EXPECT_EQ(lida.Remetente, caso.RemetenteLido);
  EXPECT_EQ(lida.Texto, caso.Texto);
  EXPECT_EQ(linhas[1].Texto, "seguinte");
  // The sizes must add up to the whole file, so the line breaks that end entries are counted too
  // and no byte is left over.
  EXPECT_EQ(lida.Bytes + linhas[1].Bytes, conteudo.size());
}

INSTANTIATE_TEST_SUITE_P(Entries, LinhasDoLogTest, testing::ValuesIn(kCasos),
                         [](const testing::TestParamInfo<CasoDeEntrada>& caso) {
                           return std::string(caso.param.Nome);
                         });

TEST(LinhasDoLogWithoutEntriesTest, LeavesOutWhatComesBeforeTheFirstEntry) {
  const std::string log =
      "resto de um arquivo\r\n2025-07-28 14:35:07 v.1 (ts) 0000002A INFO   : [TServico                        ] "
      "um\r\n";
  const std::vector<LinhaDoLog> linhas = LinhasDoLog(log);
  ASSERT_EQ(linhas.size(), 1u);
  EXPECT_EQ(linhas[0].Thread, "0000002A");
  EXPECT_EQ(linhas[0].Texto, "um");
  EXPECT_EQ(linhas[0].Bytes, log.size() - std::string("resto de um arquivo\r\n").size());
  // A date without a time does not start an entry.
  EXPECT_TRUE(LinhasDoLog("sem nenhuma entrada\r\n2025-07-28 texto\r\n").empty());
}

}  // namespace
