// The series one shop publishes, for the events Oriel's controllers tell.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>

#include "AmostrasMetricas.h"
#include "ManualClock.h"
#include "Model.Metricas.h"

namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

// The branch's name is built from its CNPJ, which lets a test search the published text for a name
// it can predict.
TDadosStatusFilial Filial(const std::string& pCnpj, int pStatus, int pAmbiente, std::string pVencimento = "31/12/2027",
                          int pNotas = 0) {
  return {pCnpj, "Loja " + pCnpj, pStatus, pAmbiente, std::move(pVencimento), pNotas};
}

TVerificacaoStatus Respondeu(std::vector<TDadosStatusFilial> pFiliais, milliseconds pDuracao = milliseconds(40)) {
  TVerificacaoStatus verificacao;
  verificacao.EmissorRespondeu = true;
  verificacao.Filiais = std::move(pFiliais);
  verificacao.Duracao = pDuracao;
  return verificacao;
}

// Leaves EmissorRespondeu at its default, which the metrics take as an issuer that did not answer.
TVerificacaoStatus Silencioso() {
  TVerificacaoStatus verificacao;
  verificacao.Duracao = milliseconds(3000);
  return verificacao;
}

class MetricasTest : public ::testing::Test {
 protected:
  // Identidade() runs while the members are being initialised. It is usable there because metricas
  // is declared last, after the clock and the two fields its callback touches.
  MetricasTest() : relogio(EncodeDateTime({2026, 3, 10, 10, 0, 30, 0})), metricas(Identidade(), relogio) {}

  TIdentidadeMetricas Identidade() {
    TIdentidadeMetricas identidade;
    identidade.Loja = "Loja Centro";
    identidade.VersaoOriel = "3.1.0.7";
    // Called back by the metrics when they want the version. It reads versaoEmissor at that
    // moment, so a test can change the version midway, and counts each question.
    identidade.VersaoEmissor = [this] {
      ++perguntasVersao;
      return versaoEmissor;
    };
    return identidade;
  }

  // Renders the whole text anew on each call, so it shows the state at that point. ValorDe throws
  // when more than one sample matches.
  std::optional<double> Valor(const std::string& pNome, const std::map<std::string, std::string>& pRotulos = {}) {
    return ValorDe(metricas.Texto(), pNome, pRotulos);
  }

  ManualClock relogio;
  std::string versaoEmissor = "2.4.0.10";
  int perguntasVersao = 0;
  TMetricasOriel metricas;
};

// Series appear only once an event has been told, so a fresh object gives an empty text rather
// than zeros.
TEST_F(MetricasTest, NothingToldNothingPublished) { EXPECT_EQ(metricas.Texto(), ""); }

TEST_F(MetricasTest, OffLineKeepsTheLastAnswersTimeAndBranchesUntilTheIssuerAnswersAgain) {
  metricas.StatusVerificado(Respondeu({Filial("11222333000144", 1, 1)}));
  const auto primeiraResposta = Valor("veltra_nfce_issuer_last_answer_timestamp_seconds");
  ASSERT_TRUE(primeiraResposta);
  EXPECT_EQ(Valor("veltra_nfce_issuer_up"), 1);

  relogio.Advance(seconds(90));
  // No answer turns the issuer down but touches neither the time of the last answer nor the
  // branches it reported.
  metricas.StatusVerificado(Silencioso());
  EXPECT_EQ(Valor("veltra_nfce_issuer_up"), 0);
  EXPECT_EQ(Valor("veltra_nfce_issuer_last_answer_timestamp_seconds"), primeiraResposta);
  EXPECT_EQ(Valor("veltra_nfce_branch_mode", {{"cnpj", "11222333000144"}, {"mode", "normal"}}), 1);

  relogio.Advance(seconds(90));
  metricas.StatusVerificado(Respondeu({}));
  EXPECT_EQ(Valor("veltra_nfce_issuer_up"), 1);
  // Both 90 s steps count, as the silent check between them did not move the time: 90 + 90 = 180.
  EXPECT_EQ(Valor("veltra_nfce_issuer_last_answer_timestamp_seconds"), *primeiraResposta + 180);
  EXPECT_FALSE(Valor("veltra_nfce_branch_mode", {{"cnpj", "11222333000144"}, {"mode", "normal"}}))
      << "a branch no longer reported leaves no series";
}

TEST_F(MetricasTest, ContingencyWithWaitingDocumentsPerBranch) {
  // One branch per situation: status 1 is normal, status 2 with environment 2 is contingency in
  // homologation with 17 documents waiting, and 3 with 0 are codes that map to no state.
  metricas.StatusVerificado(Respondeu({Filial("11222333000144", 1, 1), Filial("22333444000155", 2, 2, "31/12/2027", 17),
                                       Filial("33444555000166", 3, 0)}));

  EXPECT_EQ(Valor("veltra_nfce_branch_mode", {{"cnpj", "22333444000155"}, {"mode", "contingency"}}), 1);
  // Each state has its own series, 1 for the current one and 0 for the other, so the zero is
  // published and not left out.
  EXPECT_EQ(Valor("veltra_nfce_branch_mode", {{"cnpj", "22333444000155"}, {"mode", "normal"}}), 0);
  EXPECT_EQ(Valor("veltra_nfce_branch_environment", {{"cnpj", "22333444000155"}, {"environment", "homologation"}}), 1);
  EXPECT_EQ(Valor("veltra_nfce_branch_environment", {{"cnpj", "22333444000155"}, {"environment", "production"}}), 0);
  EXPECT_EQ(Valor("veltra_nfce_branch_contingency_documents", {{"cnpj", "22333444000155"}}), 17);
  EXPECT_EQ(Valor("veltra_nfce_branch_mode", {{"cnpj", "11222333000144"}, {"mode", "contingency"}}), 0);
  EXPECT_EQ(Valor("veltra_nfce_branch_contingency_documents", {{"cnpj", "11222333000144"}}), 0);
  // Codes outside the tables are neither state.
  EXPECT_EQ(Valor("veltra_nfce_branch_mode", {{"cnpj", "33444555000166"}, {"mode", "normal"}}), 0);
  EXPECT_EQ(Valor("veltra_nfce_branch_mode", {{"cnpj", "33444555000166"}, {"mode", "contingency"}}), 0);
  EXPECT_EQ(Valor("veltra_nfce_branch_environment", {{"cnpj", "33444555000166"}, {"environment", "production"}}), 0);
}

TEST_F(MetricasTest, CertificateExpiryAsUnixTimeAndNoSeriesForAnUnreadableDate) {
  metricas.StatusVerificado(
      Respondeu({Filial("11222333000144", 1, 1, "05/04/2026"), Filial("22333444000155", 1, 1, "2026-04-05")}));

  // The date is read day first and taken as midnight UTC: 05/04/2026 is 5 April 2026, 1775347200 s
  // after the epoch.
  EXPECT_EQ(Valor("veltra_nfce_branch_certificate_expiry_timestamp_seconds", {{"cnpj", "11222333000144"}}),
            1775347200.0);
  EXPECT_FALSE(Valor("veltra_nfce_branch_certificate_expiry_timestamp_seconds", {{"cnpj", "22333444000155"}}));
  // A date that cannot be read costs the branch only its expiry series; the rest is still
  // published.
  EXPECT_EQ(Valor("veltra_nfce_branch_mode", {{"cnpj", "22333444000155"}, {"mode", "normal"}}), 1);
}

TEST_F(MetricasTest, UpdateRolledBackCountedAndItsOutcomeLast) {
  // The metrics turn the kind of update into the product label: ATUALIZACAO_API becomes issuer and
  // ATUALIZACAO_MNT becomes oriel.
  metricas.AtualizacaoConcluida({"ATUALIZACAO_API", "2.4.0.10", "2.5.0.0", TDesfechoAtualizacao::Revertida});
  const auto quando = Valor("veltra_nfce_update_last_timestamp_seconds", {{"product", "issuer"}});
  ASSERT_TRUE(quando);

  EXPECT_EQ(Valor("veltra_nfce_updates_total", {{"product", "issuer"}, {"outcome", "rolled_back"}}), 1);
  // An outcome that has not happened is published as 0 once the product has had an update.
  EXPECT_EQ(Valor("veltra_nfce_updates_total", {{"product", "issuer"}, {"outcome", "installed"}}), 0);
  EXPECT_EQ(Valor("veltra_nfce_update_last_outcome", {{"product", "issuer"}, {"outcome", "rolled_back"}}), 1);
  EXPECT_EQ(Valor("veltra_nfce_update_last_outcome", {{"product", "issuer"}, {"outcome", "failed"}}), 0);
  EXPECT_FALSE(Valor("veltra_nfce_issuer_up")) << "an update run checks no status";
  EXPECT_FALSE(Valor("veltra_nfce_version_info", {{"product", "oriel"}}));

  relogio.Advance(seconds(3600));
  // An update of the other product in between must leave the issuer's series alone.
  metricas.AtualizacaoConcluida({"ATUALIZACAO_MNT", "3.1.0.7", "3.2.0.0", TDesfechoAtualizacao::Recusada});
  metricas.AtualizacaoConcluida({"ATUALIZACAO_API", "2.4.0.10", "2.5.0.1", TDesfechoAtualizacao::Instalada});
  // The totals add up over time, so the earlier roll-back stays counted, while the last outcome
  // moves from rolled_back to installed.
  EXPECT_EQ(Valor("veltra_nfce_updates_total", {{"product", "issuer"}, {"outcome", "rolled_back"}}), 1);
  EXPECT_EQ(Valor("veltra_nfce_updates_total", {{"product", "issuer"}, {"outcome", "installed"}}), 1);
  EXPECT_EQ(Valor("veltra_nfce_update_last_outcome", {{"product", "issuer"}, {"outcome", "rolled_back"}}), 0);
  EXPECT_EQ(Valor("veltra_nfce_update_last_outcome", {{"product", "issuer"}, {"outcome", "installed"}}), 1);
  EXPECT_EQ(Valor("veltra_nfce_update_last_outcome", {{"product", "oriel"}, {"outcome", "refused"}}), 1);
  EXPECT_EQ(Valor("veltra_nfce_update_last_timestamp_seconds", {{"product", "issuer"}}), *quando + 3600);
}

TEST_F(MetricasTest, VersionsOfOrielAndOfTheIssuerAskedWhenItComesUpAndAfterItsUpdate) {
  metricas.StatusVerificado(Respondeu({}));
  metricas.StatusVerificado(Respondeu({}));
  // Two answers in a row cost one question: the version is kept for as long as the issuer stays
  // up.
  EXPECT_EQ(perguntasVersao, 1);
  EXPECT_EQ(Valor("veltra_nfce_version_info", {{"product", "issuer"}, {"version", "2.4.0.10"}}), 1);
  EXPECT_EQ(Valor("veltra_nfce_version_number", {{"product", "issuer"}}), 2000400000010.0);
  EXPECT_EQ(Valor("veltra_nfce_version_info", {{"product", "oriel"}, {"version", "3.1.0.7"}}), 1);
  EXPECT_EQ(Valor("veltra_nfce_version_number", {{"product", "oriel"}}), 3000100000007.0);

  // A missed answer makes the next one count as the issuer coming up, which is when the version is
  // asked again.
  metricas.StatusVerificado(Silencioso());
  versaoEmissor = "2.4.1";
  metricas.StatusVerificado(Respondeu({}));
  EXPECT_EQ(perguntasVersao, 2) << "asked again when it came back";
  EXPECT_EQ(Valor("veltra_nfce_version_info", {{"product", "issuer"}}), 1) << "the old version's series is gone";
  EXPECT_EQ(Valor("veltra_nfce_version_info", {{"product", "issuer"}, {"version", "2.4.1"}}), 1);
  // A missing fourth part counts as 0, so 2.4.1 has the same number as 2.4.1.0.
  EXPECT_EQ(Valor("veltra_nfce_version_number", {{"product", "issuer"}}), 2000400010000.0);

  // The update makes the next check ask again although the issuer never went silent.
  metricas.AtualizacaoConcluida({"ATUALIZACAO_API", "2.4.1", "2.5.0.0", TDesfechoAtualizacao::Instalada});
  versaoEmissor = "";  // the new issuer does not say yet
  metricas.StatusVerificado(Respondeu({}));
  versaoEmissor = "2.5.0.0";
  metricas.StatusVerificado(Respondeu({}));
  metricas.StatusVerificado(Respondeu({}));
  EXPECT_EQ(perguntasVersao, 4);
  EXPECT_EQ(Valor("veltra_nfce_version_info", {{"product", "issuer"}, {"version", "2.5.0.0"}}), 1);
}

TEST_F(MetricasTest, StartsCountedAndCheckDurationsInTheHistogram) {
  metricas.EmissorIniciadoPeloOriel();
  metricas.EmissorIniciadoPeloOriel();
  metricas.StatusVerificado(Respondeu({}, milliseconds(30)));
  metricas.StatusVerificado(Respondeu({}, milliseconds(1500)));

  EXPECT_EQ(Valor("veltra_nfce_issuer_starts_total"), 2);
  EXPECT_EQ(Valor("veltra_nfce_status_check_duration_seconds_count"), 2);
  // Durations are told in milliseconds and published in seconds: 0.03 + 1.5 = 1.53.
  EXPECT_DOUBLE_EQ(*Valor("veltra_nfce_status_check_duration_seconds_sum"), 1.53);
  // Buckets are cumulative: up to 0.05 s there is only the 30 ms check, while up to 2.5 s both are
  // counted.
  EXPECT_EQ(Valor("veltra_nfce_status_check_duration_seconds_bucket", {{"le", "0.05"}}), 1);
  EXPECT_EQ(Valor("veltra_nfce_status_check_duration_seconds_bucket", {{"le", "2.5"}}), 2);
}

TEST_F(MetricasTest, EverySeriesNamesTheShopAndNoBranchName) {
  // The events told here cover a status check, a start and an update, so that series of each kind
  // are among those examined.
  metricas.StatusVerificado(Respondeu({Filial("11222333000144", 2, 1, "05/04/2026", 3)}));
  metricas.EmissorIniciadoPeloOriel();
  metricas.AtualizacaoConcluida({"ATUALIZACAO_MNT", "3.1.0.7", "3.2.0.0", TDesfechoAtualizacao::Falhou});

  const std::string texto = metricas.Texto();
  const auto amostras = LeAmostras(texto);
  // Keeps the loop from passing on an empty or nearly empty text.
  ASSERT_GT(amostras.size(), 20u);
  for (const AmostraMetrica& amostra : amostras) {
    EXPECT_EQ(amostra.Rotulos.count("loja"), 1u) << amostra.Nome;
    EXPECT_EQ(amostra.Rotulos.at("loja"), "Loja Centro") << amostra.Nome;
    EXPECT_TRUE(amostra.Nome.starts_with("veltra_nfce_")) << amostra.Nome;
  }
  // Filial() gave the branch this very name, so finding it would mean the name had been published.
  EXPECT_EQ(texto.find("Loja 11222333000144"), std::string::npos) << "the branch's company name stays out";
}

// A unix without a value means the text must be refused, which differs from 0.0, the valid result
// for 01/01/1970.
struct CasoData {
  const char* texto;
  std::optional<double> unix;
};

class CertificateDateTest : public ::testing::TestWithParam<CasoData> {};

TEST_P(CertificateDateTest, ReadsTheStatusAnswersForm) {
  EXPECT_EQ(VencimentoCertificadoUnix(GetParam().texto), GetParam().unix) << GetParam().texto;
}

// One-digit days and months are read, and 29/02 only in a leap year such as 2028. Days a month
// does not have, two-digit years, another order of parts, a trailing space, a sign and an empty
// text give no value.
INSTANTIATE_TEST_SUITE_P(Dates, CertificateDateTest,
                         ::testing::Values(CasoData{"05/04/2026", 1775347200.0}, CasoData{"5/4/2026", 1775347200.0},
                                           CasoData{"31/12/2027", 1830211200.0}, CasoData{"01/01/1970", 0.0},
                                           CasoData{"29/02/2028", 1835395200.0}, CasoData{"29/02/2027", std::nullopt},
                                           CasoData{"31/04/2026", std::nullopt}, CasoData{"05/04/26", std::nullopt},
                                           CasoData{"2026-04-05", std::nullopt}, CasoData{"05/04/2026 ", std::nullopt},
                                           CasoData{"", std::nullopt}, CasoData{"-5/04/2026", std::nullopt}));

struct CasoVersao {
  const char* texto;
  std::optional<double> numero;
};

class VersionNumberTest : public ::testing::TestWithParam<CasoVersao> {};

// Compares optionals, so a refused version has to give no value rather than 0.
TEST_P(VersionNumberTest, OrdersVersions) { EXPECT_EQ(NumeroVersao(GetParam().texto), GetParam().numero); }

// Up to four parts are taken and missing ones count as 0, so 2.5 equals 2.5.0.0. The case
// 9000.9999.9999.9999 gives 9000999999999999, still below 2^53 and therefore exact in a double. A
// fifth part, an empty part, a first part of 10000 or a letter gives no value.
INSTANTIATE_TEST_SUITE_P(Versions, VersionNumberTest,
                         ::testing::Values(CasoVersao{"1.2.3.4", 1000200030004.0}, CasoVersao{"2.5", 2000500000000.0},
                                           CasoVersao{"2.5.0.0", 2000500000000.0},
                                           CasoVersao{"9000.9999.9999.9999", 9000999999999999.0},
                                           CasoVersao{"1.2.3.4.5", std::nullopt}, CasoVersao{"1..2", std::nullopt},
                                           CasoVersao{"1.2.", std::nullopt}, CasoVersao{"10000.1", std::nullopt},
                                           CasoVersao{"v1.2", std::nullopt}, CasoVersao{"", std::nullopt}));

// The largest fourth part must not spill into the second: 2.4.9.9999 gives 2000400099999, below
// the 2000500000000 of 2.5. The pair 9.0 and 10.0 would come out the wrong way round if compared
// as text.
TEST(VersionNumberOrderTest, ANewerVersionHasTheGreaterNumber) {
  EXPECT_LT(*NumeroVersao("2.4.9.9999"), *NumeroVersao("2.5"));
  EXPECT_LT(*NumeroVersao("2.5"), *NumeroVersao("2.5.0.1"));
  EXPECT_LT(*NumeroVersao("9.0"), *NumeroVersao("10.0"));
}

}  // namespace
