#include <gtest/gtest.h>

#include "AtualizacaoFimAFim.h"
#include "EsperaAte.h"
#include "platform/Platform.Paths.h"

namespace {

TEST_F(UpdateEndToEnd, FirstCycleSwapsTheIssuerAndOrielWhichRestartsWithUpdate) {
  IniciaSite();
  OpcoesProcessoFilho opcoesEmissor;
  opcoesEmissor.PastaTrabalho = pasta.Pasta();
  ProcessoFilho emissor(pasta / "fiscald.exe", {}, opcoesEmissor);
  ASSERT_TRUE(emissor.EsperaLinha("listening on 127.0.0.1:", 20s));
  ProcessoFilho oriel(pasta.Oriel(), {}, pasta.ComoSemTela());
  ASSERT_TRUE(oriel.Iniciou());

  // The issuer is asked to end, swapped with a backup, and started again.
  EXPECT_TRUE(emissor.EsperaTermino(kLimite).has_value()) << pasta.LogOriel();
  EXPECT_TRUE(EsperaAte([&] { return fs::exists(pasta / "VERSOES_OLD/OLD-fiscald.exe"); }, kLimite));
  // The backup appears a moment before the new copy is renamed into place.
  EXPECT_TRUE(EsperaAte([&] { return DataDe(pasta / "fiscald.exe") == dataPacotes; }, kLimite));
  EXPECT_TRUE(EsperaAte([&] { return pasta.EmissoresRodando() == 1; }, kLimite)) << pasta.LogOriel();

  // Oriel swaps itself, starts the new copy with "Update" and ends.
  EXPECT_EQ(oriel.EsperaTermino(kLimite), 0) << pasta.LogOriel();
  EXPECT_TRUE(fs::exists(pasta / "VERSOES_OLD/OLD-Oriel"));
  EXPECT_EQ(DataDe(pasta.Oriel()), dataPacotes);
  EXPECT_TRUE(EsperaAte([&] { return LinhasDeComando(pasta.Oriel()).size() == 1; }, 20s));
  const auto orielNovo = LinhasDeComando(pasta.Oriel());
  ASSERT_EQ(orielNovo.size(), 1u);
  EXPECT_EQ(orielNovo[0], platform::Utf8FromPath(pasta.Oriel()) + " Update ");

  // The new issuer answers the new Oriel.
  const std::string log = pasta.LogOriel();
  EXPECT_TRUE(Contem(log, "Atualizando versão da API."));
  EXPECT_TRUE(Contem(log, "Versão do monitor atualizada. Reiniciando sistema."));
  EXPECT_TRUE(EsperaAte(
      [&] {
        const std::string agora = pasta.LogOriel();
        const auto depoisDoReinicio = agora.find("Versão do monitor atualizada. Reiniciando sistema.");
        return depoisDoReinicio != std::string::npos &&
               agora.find("TStatusAPI.Disponivel", depoisDoReinicio) != std::string::npos;
      },
      kLimite))
      << pasta.LogOriel();
}

}  // namespace
