/*
 * Checks when a recorded manual stop of the issuer holds back its automatic start. Each test
 * writes StatusAPI.txt, or leaves it out, creates the panel and asks for the verdict; the log
 * lines are compared as well, since an allowed start logs one more line than a refused one. The
 * last test goes through the panel's periodic check instead and counts the programs started.
 */
#include "PanelTest.h"

namespace {

// One record, the time at which it is judged and the expected verdict. The distance counts in both
// directions: 10:06:29 is 5 min 59 s after 10:00:30 and refuses, 10:06:31 is 6 min 1 s after and
// allows, and 9:54:31 and 9:54:29 mirror them. An unreadable date allows, while an unreadable time
// at 00:04 still refuses.
struct CasoValidacao {
  const char* nome;
  const char* status;
  const char* data;
  const char* hora;
  TDateParts agora;
  bool abrindoMonitor;
  bool atualizando;
  bool permite;
};

// The record says the operator stopped the issuer at 10:00:30 on 10/03/2026.
const CasoValidacao kCasos[] = {
    {"FiveMinutesAfter", "0", "10/03/2026", "10:00:30", {2026, 3, 10, 10, 6, 29}, false, false, false},
    {"SixMinutesAfter", "0", "10/03/2026", "10:00:30", {2026, 3, 10, 10, 6, 31}, false, false, true},
    {"FiveMinutesBefore", "0", "10/03/2026", "10:00:30", {2026, 3, 10, 9, 54, 31}, false, false, false},
    {"SixMinutesBefore", "0", "10/03/2026", "10:00:30", {2026, 3, 10, 9, 54, 29}, false, false, true},
    {"Yesterday", "0", "09/03/2026", "10:00:30", {2026, 3, 10, 10, 1, 0}, false, false, true},
    {"FirstCheck", "0", "10/03/2026", "10:00:30", {2026, 3, 10, 10, 1, 0}, true, false, true},
    {"Updating", "0", "10/03/2026", "10:00:30", {2026, 3, 10, 10, 1, 0}, false, true, true},
    {"StatusOne", "1", "10/03/2026", "10:00:30", {2026, 3, 10, 10, 1, 0}, false, false, true},
    {"UnreadableDate", "0", "amanha", "10:00:30", {2026, 3, 10, 10, 1, 0}, false, false, true},
    {"UnreadableTimeJustAfterMidnight", "0", "10/03/2026", "xx", {2026, 3, 10, 0, 4, 0}, false, false, false},
};

void PrintTo(const CasoValidacao& caso, std::ostream* saida) { *saida << caso.nome; }

class ValidaFinalizacaoTest : public PanelTest, public ::testing::WithParamInterface<CasoValidacao> {};

TEST_P(ValidaFinalizacaoTest, AllowsTheAutomaticStartOrNot) {
  const CasoValidacao& caso = GetParam();
  WriteWholeFile(pasta / "StatusAPI.txt", std::string("[STATUS]\nSTATUSAPI=") + caso.status +
                                              "\nDATASTATUS=" + caso.data + "\nHORASTATUS=" + caso.hora + "\n");
  relogio.Set(EncodeDateTime(caso.agora));
  Cria();
  painel->SetAtualizando(caso.atualizando);

  EXPECT_EQ(painel->ValidaFinalizacaoAPIManual(caso.abrindoMonitor), caso.permite);

  const auto textos = log.Textos();
  // Stops here on an empty log, because front() on an empty vector is undefined.
  ASSERT_FALSE(textos.empty());
  EXPECT_EQ(textos.front(), "Valida Finalizacao APIManual.");
  EXPECT_EQ(textos.size(), caso.permite ? 2u : 1u);
}

INSTANTIATE_TEST_SUITE_P(Records, ValidaFinalizacaoTest, ::testing::ValuesIn(kCasos),
                         [](const auto& parametro) { return std::string(parametro.param.nome); });

// Compares the whole second line, where the table above checks just the number of lines; the date
// and time appear as the record spells them.
TEST_F(PanelTest, YesterdaysRecordAllowsWithTheDateAndTimeLine) {
  WriteWholeFile(pasta / "StatusAPI.txt", "[STATUS]\nSTATUSAPI=0\nDATASTATUS=09/03/2026\nHORASTATUS=10:00:30\n");
  Cria();

  EXPECT_TRUE(painel->ValidaFinalizacaoAPIManual(false));

  EXPECT_EQ(log.Textos(),
            (std::vector<std::string>{"Valida Finalizacao APIManual.",
                                      "Validou Finalizacao API Manual. Data: 09/03/2026 Hora: 10:00:30"}));
}

TEST_F(PanelTest, WithoutARecordAllowsWithAShortLine) {
  Cria();

  EXPECT_TRUE(painel->ValidaFinalizacaoAPIManual(false));

  EXPECT_EQ(log.Textos(),
            (std::vector<std::string>{"Valida Finalizacao APIManual.", "Validou Finalizacao API Manual."}));
}

TEST_F(PanelTest, TheFirstCheckIgnoresTheRecordTheFollowingDoNot) {
  WriteWholeFile(pasta / "StatusAPI.txt", "[STATUS]\nSTATUSAPI=0\nDATASTATUS=10/03/2026\nHORASTATUS=10:00:00\n");
  Cria();

  // The start happens although the record says stopped, because this is the panel's first check.
  VerificaEAguarda();
  EXPECT_EQ(Iniciados().size(), 1u);

  relogio.Advance(std::chrono::seconds(20));
  VerificaEAguarda();
  // A second start would make this 2; the count staying at 1 shows that the record now holds the
  // issuer back.
  EXPECT_EQ(Iniciados().size(), 1u);
}

}  // namespace
