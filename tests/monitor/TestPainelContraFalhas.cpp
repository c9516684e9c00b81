#include <filesystem>
#include <functional>

#include "PainelTeste.h"

// Several status checks in a row against an issuer that misbehaves: each check fails the ordinary
// way with the same ERRO lines, the panel keeps checking, and no thread is left behind.
namespace {

const std::string kFalhaFiliais = "Falha no método: METODO_STATUS_EMISSAO_EMPRESAS. Motivo:";

std::size_t ThreadsDoProcesso() {
  std::size_t total = 0;
  for ([[maybe_unused]] const auto& tarefa : std::filesystem::directory_iterator("/proc/self/task")) ++total;
  return total;
}

struct CasoFalha {
  const char* nome;
  ScriptedAnswer resposta;
  // The failure's reason, and for an answer carrying a JSON error the error's text too.
  int linhasPorVerificacao;
};

void PrintTo(const CasoFalha& caso, std::ostream* saida) { *saida << caso.nome; }

class PainelContraFalhas : public PainelTeste, public ::testing::WithParamInterface<CasoFalha> {};

TEST_P(PainelContraFalhas, CadaVerificacaoFalhaDoMesmoJeitoEAsVerificacoesContinuam) {
  servidor.Answer("/nfceapi/api/statusAPI", 200, "");
  servidor.Answer("/nfceapi/api/statusEmissaoEmpresas", GetParam().resposta);
  Cria();
  VerificaEAguarda();
  const std::size_t threads = ThreadsDoProcesso();
  constexpr int kVerificacoes = 5;
  for (int i = 1; i < kVerificacoes; ++i) VerificaEAguarda();

  EXPECT_EQ(servidor.CountTo("/nfceapi/api/statusEmissaoEmpresas"), static_cast<std::size_t>(kVerificacoes));
  EXPECT_FALSE(painel->EmConsulta());
  EXPECT_EQ(painel->StatusAPI(), TStatusAPI::Disponivel);
  const std::vector<bool> temporizador = tela.Le([this] { return tela.tmrStatus; });
  ASSERT_FALSE(temporizador.empty());
  EXPECT_TRUE(temporizador.back()) << "the status timer must keep running";
  EXPECT_EQ(ThreadsDoProcesso(), threads);
  logApi.Flush();
  const std::string tudo = ReadWholeFile(logApi.NomeLog());
  int linhas = 0;
  for (auto pos = tudo.find(kFalhaFiliais); pos != std::string::npos; pos = tudo.find(kFalhaFiliais, pos + 1)) ++linhas;
  EXPECT_EQ(linhas, kVerificacoes * GetParam().linhasPorVerificacao);
  EXPECT_LT(tudo.size(), static_cast<std::size_t>(kVerificacoes) * 16 * 1024) << "no answer is logged whole";
}

const CasoFalha kFalhas[] = {
    {"grande_demais", {200, "[" + std::string(6 << 20, ' ') + "]", "application/json", {}}, 1},
    {"aninhado_demais", {200, std::string(100000, '[') + std::string(100000, ']'), "application/json", {}}, 1},
    {"erro_500_enorme",
     {500, R"({"error":"pane","x":")" + std::string(1 << 20, 'x') + "\"}", "application/json", {}},
     2},
    {"tipo_errado", {200, R"({"retornoStatusEmissao":{"cnpj":1}})", "application/json", {}}, 2},
};

INSTANTIATE_TEST_SUITE_P(Falhas, PainelContraFalhas, ::testing::ValuesIn(kFalhas),
                         [](const auto& caso) { return std::string(caso.param.nome); });

TEST_F(PainelTeste, FiliaisEmIso88591ChegamAoGrid) {
  servidor.Answer("/nfceapi/api/statusAPI", 200, "");
  servidor.Answer("/nfceapi/api/statusEmissaoEmpresas",
                  {200,
                   "{\"retornoValidacao\":{\"sucesso\":true},\"retornoStatusEmissao\":[{\"cnpj\":\"1\","
                   "\"empresa\":\"Opera\xE7\xE3o\"}]}",
                   "application/json;charset=ISO-8859-1",
                   {}});
  Cria();
  VerificaEAguarda();
  ASSERT_EQ(tela.linhas.size(), 1u);
  EXPECT_NE(tela.linhas[0].Empresa.find("Operação"), std::string::npos);
}

}  // namespace
