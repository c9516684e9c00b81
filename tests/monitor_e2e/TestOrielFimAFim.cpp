/*
 * Starts Oriel without a screen as a child process and judges it from outside: by its log, the
 * saida.txt in its folder, the number of running issuers, the files it removes and its exit code.
 * Each copy runs in a PastaOriel of its own, which must hold whatever the test prepares before the
 * process starts. Oriel works at its own pace, so a change is polled for with a deadline before
 * the checks that depend on it. The tests follow a whole run up to a stop request, a second copy
 * started beside a first, and the clean-up at start-up.
 */
#include <gtest/gtest.h>

#include <regex>

#include "EsperaAte.h"
#include "EstadoFiscald.h"
#include "PastaOriel.h"
#include "VerificacoesDoLog.h"
#include "platform/Platform.Paths.h"

namespace {

using namespace std::chrono_literals;

bool Contem(const std::string& texto, const std::string& trecho) { return texto.find(trecho) != std::string::npos; }

constexpr const char* kAvisoSemTela = "Oriel: nenhuma tela";

// Two branches the stand-in reports, so the panel's grid has known rows.
void GravaEstadoEmissor(const PastaOriel& pasta) {
  // Written before Oriel starts, because Oriel and not the test launches the issuer that reports
  // these rows.
  EstadoFiscald()
      .Versao("v.1.0.0 (e2e)")
      .Filial({"11222333000181", "Loja Centro", 1, 2, "31/12/2030", 0})
      .Filial({"11222333000262", "Loja Sul", 2, 2, "01/06/2031", 3})
      .GravaEm(pasta.Pasta());
}

// Oriel's periodic checks come every 20 s and the stop request is looked for every 10 s; each
// wait below allows a few rounds of them.
constexpr auto kPrazoPrimeiraVerificacao = 90s;
// At one look every 10 s this leaves about six looks, as the 90 s above leave four full rounds of
// 20 s.
constexpr auto kPrazoParada = 60s;

TEST(OrielEndToEndTest, StartsTheMissingIssuerShowsItOnLineAndEndsOnAStopRequest) {
  PastaOriel pasta;
  GravaEstadoEmissor(pasta);
  ProcessoFilho oriel(pasta.Oriel(), {}, pasta.ComoSemTela());
  ASSERT_TRUE(oriel.Iniciou());

  ASSERT_TRUE(EsperaAte([&] { return pasta.EmissoresRodando() > 0; }, kPrazoPrimeiraVerificacao))
      << "Oriel did not start the issuer. Log:\n"
      << pasta.LogOriel();
  EXPECT_TRUE(Contem(pasta.LogOriel(), "Executando API pelo VerificaStatusAPI (Indisponivel)"));
  EXPECT_TRUE(Contem(pasta.LogOriel(), "Executando API: " + platform::Utf8FromPath(pasta / "fiscald.exe")));

  // A running issuer may not answer yet, so its answer gets a wait of its own.
  ASSERT_TRUE(EsperaAte([&] { return Contem(pasta.LogOriel(), "retornoStatusEmissao: 2"); }, kPrazoPrimeiraVerificacao))
      << "the branches never reached the panel. Log:\n"
      << pasta.LogOriel();
  const std::string logOnLine = pasta.LogOriel();
  EXPECT_TRUE(Contem(logOnLine, "TStatusAPI.Disponivel"));
  // Still exactly one: the checks made while the issuer was coming up must not have launched
  // another.
  EXPECT_EQ(pasta.EmissoresRodando(), 1);

  const std::string saida = ReadWholeFile(pasta / "saida.txt");
  EXPECT_EQ(Ocorrencias(saida, kAvisoSemTela), 1) << saida;
  EXPECT_TRUE(Contem(saida, platform::Utf8FromPath(pasta / "log"))) << saida;

  // The file is empty, so its presence alone is the request.
  WriteWholeFile(pasta.PedidoDeParada(), "");
  const std::optional<int> codigo = oriel.EsperaTermino(kPrazoParada);
  // Fatal, because the exit code is dereferenced next.
  ASSERT_TRUE(codigo.has_value()) << "Oriel did not end after the stop request. Log:\n" << pasta.LogOriel();
  EXPECT_EQ(*codigo, 0);
  EXPECT_FALSE(std::filesystem::exists(pasta.PedidoDeParada()));
  // Polled apart from Oriel's own end, since the issuer is another process and may finish a little
  // later.
  EXPECT_TRUE(EsperaAte([&] { return pasta.EmissoresRodando() == 0; }, 20s)) << "the issuer did not finalize";
  const std::string logFinal = pasta.LogOriel();
  EXPECT_TRUE(Contem(logFinal, "Finalizando a API para atualizar a versão."));
  EXPECT_TRUE(Contem(logFinal, "Aguardando a API finalizar."));
  // No secret of the deployment reaches Oriel's log.
  const std::string implantacao = ReadWholeFile(pasta / "Implantacao.ini");
  for (const char* chave : {"SEGREDO=", "SENHA="}) {
    // Takes the text between the key and the end of its line. Both keys need a value in the ini,
    // as an empty text is found in any log.
    const auto inicio = implantacao.find(chave) + std::string(chave).size();
    const std::string segredo = implantacao.substr(inicio, implantacao.find('\n', inicio) - inicio);
    EXPECT_FALSE(Contem(logFinal, segredo)) << chave;
  }
}

// The second copy's argument, and whether that copy keeps running beside the first.
struct CasoSegundaCopia {
  const char* argumento;
  bool segueRodando;
};

// GoogleTest finds this by argument-dependent lookup, so it stays in the namespace of
// CasoSegundaCopia.
void PrintTo(const CasoSegundaCopia& caso, std::ostream* saida) { *saida << "Oriel " << caso.argumento; }

// A first Oriel running headless in its own folder.
class SecondCopyTest : public ::testing::TestWithParam<CasoSegundaCopia> {
 protected:
  void SetUp() override {
    orielPrimeira =
        std::make_unique<ProcessoFilho>(primeira.Oriel(), std::vector<std::string>{}, primeira.ComoSemTela());
    // The second copy must not start before the first is fully up, or the two would race to be the
    // first.
    ASSERT_TRUE(EsperaAte([&] { return Contem(ReadWholeFile(primeira / "saida.txt"), kAvisoSemTela); }, 30s))
        << ReadWholeFile(primeira / "saida.txt");
  }

  void TearDown() override {
    // Runs even when the wait in SetUp failed; orielPrimeira is assigned before that wait, so it
    // is never null here.
    orielPrimeira->EnviaSinal(SIGTERM);
    EXPECT_EQ(orielPrimeira->EsperaTermino(30s), std::optional<int>(0));
  }

  PastaOriel primeira;
  PastaOriel segunda;
  // Declared last so that it is destroyed first, while the folder it runs in still exists.
  std::unique_ptr<ProcessoFilho> orielPrimeira;
};

TEST_P(SecondCopyTest, EndsAtOnceUnlessStartedWithUpdate) {
  const auto [argumento, segueRodando] = GetParam();
  std::vector<std::string> argumentos;
  // An empty text stands for no argument at all, not for an empty one.
  if (*argumento) argumentos.emplace_back(argumento);
  // Runs from another folder than the first, so the first copy has to be noticed across folders.
  ProcessoFilho orielSegunda(segunda.Oriel(), argumentos, segunda.ComoSemTela());
  ASSERT_TRUE(orielSegunda.Iniciou());

  if (segueRodando) {
    EXPECT_TRUE(EsperaAte([&] { return Contem(ReadWholeFile(segunda / "saida.txt"), kAvisoSemTela); }, 30s));
    EXPECT_TRUE(orielSegunda.Rodando());
    orielSegunda.EnviaSinal(SIGTERM);
    EXPECT_EQ(orielSegunda.EsperaTermino(30s), std::optional<int>(0));
  } else {
    EXPECT_EQ(orielSegunda.EsperaTermino(20s), std::optional<int>(0));
    EXPECT_TRUE(EsperaAte([&] { return Contem(segunda.LogOriel(), "O aplicativo já está em execução."); }, 10s))
        << segunda.LogOriel();
    // The refused copy has to end before it gets as far as the notice of a missing screen.
    EXPECT_FALSE(Contem(ReadWholeFile(segunda / "saida.txt"), kAvisoSemTela));
  }
  EXPECT_TRUE(orielPrimeira->Rodando());
}

// The two spellings of update differ only in case, and only the capitalised one lets the copy run
// on.
INSTANTIATE_TEST_SUITE_P(Arguments, SecondCopyTest,
                         ::testing::Values(CasoSegundaCopia{"", false}, CasoSegundaCopia{"update", false},
                                           CasoSegundaCopia{"Update", true}),
                         [](const auto& caso) {
                           // GoogleTest accepts no empty test name, so the case without an
                           // argument needs a word of its own.
                           return std::string(*caso.param.argumento ? caso.param.argumento : "NoArgument");
                         });

TEST(OrielEndToEndTest, RemovesTheIssuersRestartMarkerAtStartUp) {
  PastaOriel pasta;
  WriteWholeFile(pasta / "force_restart_fiscald.exe", "");
  ProcessoFilho oriel(pasta.Oriel(), {}, pasta.ComoSemTela());
  ASSERT_TRUE(EsperaAte([&] { return Contem(ReadWholeFile(pasta / "saida.txt"), kAvisoSemTela); }, 30s));
  // Checked without a wait: the marker must be gone by the time the notice appears. The log line
  // below gets its own wait.
  EXPECT_FALSE(std::filesystem::exists(pasta / "force_restart_fiscald.exe"));
  EXPECT_TRUE(EsperaAte([&] { return Contem(pasta.LogOriel(), "Deletando o force_restart_fiscald."); }, 10s));
  EXPECT_FALSE(Contem(pasta.LogOriel(), "Não foi possível deletar"));
  oriel.EnviaSinal(SIGTERM);
  EXPECT_EQ(oriel.EsperaTermino(30s), std::optional<int>(0));
}

}  // namespace
