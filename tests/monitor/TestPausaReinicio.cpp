#include "PanelTest.h"

namespace {

using namespace std::chrono_literals;

// An issuer that exits as soon as it starts (its port held by another program) was launched again
// at every status check, for ever, with nothing but a DEBUG line each time.
TEST_F(PanelTest, AnIssuerThatNeverComesUpIsStartedAgainWithAGrowingPauseAndOneErrorLinePerChange) {
  api.AoStatus = [] { return false; };
  Cria();
  const auto inicio = relogio.Monotonic();
  std::vector<long long> inicios;  // seconds after the first check at which a start was made
  for (auto verificacao = 0s; verificacao <= 1000s; verificacao += 20s) {
    relogio.Advance(verificacao - std::chrono::duration_cast<std::chrono::seconds>(relogio.ElapsedSince(inicio)));
    const std::size_t antes = Iniciados().size();
    VerificaEAguarda();
    if (Iniciados().size() > antes) inicios.push_back(verificacao.count());
  }

  EXPECT_EQ(inicios, (std::vector<long long>{0, 20, 40, 80, 160, 320, 620, 920}));
  std::vector<std::string> erros;
  for (const auto& texto : log.Textos())
    if (texto.starts_with("O Veltra NFC-e não respondeu depois de iniciado")) erros.push_back(texto);
  const std::string prefixo = "O Veltra NFC-e não respondeu depois de iniciado; a próxima tentativa de início será em ";
  EXPECT_EQ(erros,
            (std::vector<std::string>{prefixo + "20 segundos.", prefixo + "40 segundos.", prefixo + "80 segundos.",
                                      prefixo + "160 segundos.", prefixo + "300 segundos."}));

  // Once it answers the pause is gone: the next failure is met with a start at once.
  api.AoStatus = [] { return true; };
  VerificaEAguarda();
  EXPECT_EQ(log.Conta("O Veltra NFC-e respondeu; as tentativas de início voltam ao intervalo normal."), 1);
  api.AoStatus = [] { return false; };
  const std::size_t antes = Iniciados().size();
  VerificaEAguarda();
  EXPECT_EQ(Iniciados().size(), antes + 1);
}

}  // namespace
