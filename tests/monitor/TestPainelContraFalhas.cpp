/*
 * Repeats a status check five times for each kind of failing branch query and compares the panel's
 * state, its log and the number of threads. The issuer itself answers its status, so only the
 * query for the branches fails and the panel has to stay on line.
 */
#include <filesystem>
#include <functional>
#include <stdexcept>

#include "PanelTest.h"

// Several status checks in a row against an issuer whose branch query fails: each check fails the
// ordinary way with the same lines, the panel keeps checking, and no thread is left behind.
namespace {

// On Linux this folder has one entry for each thread of the process.
std::size_t ThreadsDoProcesso() {
  std::size_t total = 0;
  for ([[maybe_unused]] const auto& tarefa : std::filesystem::directory_iterator("/proc/self/task")) ++total;
  return total;
}

struct CasoFalha {
  const char* nome;
  std::function<std::unique_ptr<TStatusEmissaoEmpresasResponse>()> resposta;
  int errosPorVerificacao;  // the panel's own ERRO lines
};

void PrintTo(const CasoFalha& caso, std::ostream* saida) { *saida << caso.nome; }

class PanelAgainstFaults : public PanelTest, public ::testing::WithParamInterface<CasoFalha> {};

TEST_P(PanelAgainstFaults, EachCheckFailsTheSameWayAndTheChecksGoOn) {
  api.OnLine({});
  api.AoConsultarFiliais = GetParam().resposta;
  Cria();
  VerificaEAguarda();
  // Taken after the first check, so threads that start once and stay are already in the baseline.
  const std::size_t threads = ThreadsDoProcesso();
  constexpr int kVerificacoes = 5;
  // Starts at 1 because one check has been made: 1 + 4 = 5.
  for (int i = 1; i < kVerificacoes; ++i) VerificaEAguarda();

  EXPECT_EQ(api.Chamadas("ConsultaStatusEmissaoEmpresas"), kVerificacoes);
  EXPECT_FALSE(painel->EmConsulta());
  EXPECT_EQ(painel->StatusAPI(), TStatusAPI::Disponivel);
  EXPECT_EQ(UltimoEstado(), kTelaOnLine);
  EXPECT_EQ(tela.grids, 0);
  const std::vector<bool> temporizador = tela.Le([this] { return tela.tmrStatus; });
  ASSERT_FALSE(temporizador.empty());
  EXPECT_TRUE(temporizador.back()) << "the status timer must keep running";
  EXPECT_EQ(ThreadsDoProcesso(), threads);
  // For the raised error 5 * 1 = 5 lines; for the other two cases 5 * 0 = 0.
  EXPECT_EQ(log.ContaErrosCom("Falha no método"), kVerificacoes * GetParam().errosPorVerificacao);
  EXPECT_TRUE(Iniciados().empty());
}

// A null answer and an answer left empty are failures without an exception, so the panel adds no
// ERRO line of its own.
const CasoFalha kFalhas[] = {
    {"NoAnswer", [] { return nullptr; }, 0},
    {"RaisedError",
     []() -> std::unique_ptr<TStatusEmissaoEmpresasResponse> {
       throw std::runtime_error("Falha no método: METODO_STATUS_EMISSAO_EMPRESAS. Motivo: pane");
     },
     1},
    {"NoValidation", [] { return std::make_unique<TStatusEmissaoEmpresasResponse>(); }, 0},
};

INSTANTIATE_TEST_SUITE_P(Faults, PanelAgainstFaults, ::testing::ValuesIn(kFalhas),
                         [](const auto& caso) { return std::string(caso.param.nome); });

}  // namespace
