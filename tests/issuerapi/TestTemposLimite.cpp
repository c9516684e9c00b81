#include <functional>
#include <map>
#include <exception>
#include <mutex>

#include "ApiTest.h"

// The time limit each request carries when it is sent, per path; together with the transport's
// own test against a server that does not answer, this pins every limit of the operations.
namespace {

class TimeLimitsTest : public ApiTest {
 protected:
  TimeLimitsTest() {
    TNFCEApiAcessoTeste::Conexoes(api).SetObservador([this](const TRESTRequest& request) {
      std::lock_guard lock(vMutex);
      std::string caminho = request.Client()->BaseURL();
      caminho.erase(0, servidor.BaseUrl("/nfceapi").size());
      vLimites[caminho].push_back(request.Timeout());
    });
  }

  std::vector<int> Limites(const std::string& caminho) {
    std::lock_guard lock(vMutex);
    return vLimites[caminho];
  }

 private:
  std::mutex vMutex;
  std::map<std::string, std::vector<int>> vLimites;
};

struct CasoLimite {
  const char* nome;
  const char* caminho;
  int limite;
  std::function<void(TNFCEApi&)> chama;
};

void PrintTo(const CasoLimite& caso, std::ostream* saida) { *saida << caso.nome; }

class LimitPerOperation : public TimeLimitsTest, public ::testing::WithParamInterface<CasoLimite> {};

TEST_P(LimitPerOperation, RequestCarriesTheOperationsLimitAndTheTokens) {
  const CasoLimite& caso = GetParam();
  servidor.AnswerOthers({200, "{}", "application/json", {}});
  ASSERT_TRUE(api.StatusAPI());  // a token held, so that the operation also confirms it
  try {
    caso.chama(api);
  } catch (const std::exception&) {
    // Only the limit of the request matters here, not how the empty answer reads.
  }
  ASSERT_FALSE(Limites(caso.caminho).empty());
  EXPECT_EQ(Limites(caso.caminho).back(), caso.limite);
  for (const char* token : {"/oauth/token", "/oauth/validToken"})
    for (const int limite : Limites(token)) EXPECT_EQ(limite, 5000) << token;
  EXPECT_FALSE(Limites("/oauth/validToken").empty());
}

const CasoLimite kLimites[] = {
    {"StatusAPI", "/api/statusAPI", 5000, [](TNFCEApi& a) { a.StatusAPI(); }},
    {"ConsultaAPI", "/api/consultarStatus", 60000, [](TNFCEApi& a) { a.ConsultaAPI(TConsultaStatusRequest()); }},
    {"ConsultaStatusEmissaoEmpresas", "/api/statusEmissaoEmpresas", 30000,
     [](TNFCEApi& a) { a.ConsultaStatusEmissaoEmpresas(); }},
    {"FinalizaAPI", "/api/finalizarApi", 300000, [](TNFCEApi& a) { a.FinalizaAPI(); }},
    {"ProcessosEmExecucao", "/api/processosEmExecucao", 300000, [](TNFCEApi& a) { a.ProcessosEmExecucao(); }},
    {"InformacoesSistema", "/api/informacoesSistema", 300000, [](TNFCEApi& a) { a.InformacoesSistema(); }},
    {"ArmazenamentoAPI", "/api/consultarArmazenamentoDisco", 5000, [](TNFCEApi& a) { a.ArmazenamentoAPI(); }},
    {"ArmazenamentoDiscAPI", "/api/consultarArmazenamentoDisco", 300000, [](TNFCEApi& a) { a.ArmazenamentoDiscAPI(); }},
    {"EnviarNFCE", "/api/enviarNFCe", 60000, [](TNFCEApi& a) { a.EnviarNFCE(TNfce()); }},
    {"CancelarNFCE", "/api/cancelarNFCe", 60000, [](TNFCEApi& a) { a.CancelarNFCE(TCancelamentoNFCE()); }},
    {"ConsultarNota", "/api/consultarNFCe", 30000, [](TNFCEApi& a) { a.ConsultarNota("1", "2", false, false); }},
    {"ConsultarNotaPeloNumeroESerie", "/api/consultarNFCe", 60000,
     [](TNFCEApi& a) { a.ConsultarNotaPeloNumeroESerie("1", "2", "3", false, false); }},
    {"ConsultarStatusContingencia", "/api/consultarNotasContingencia", 300000,
     [](TNFCEApi& a) { a.ConsultarStatusContingencia("1", 0, "1"); }},
    {"AlterarNotaRejeitada", "/api/alterarNotaRejeitada", 30000,
     [](TNFCEApi& a) { a.AlterarNotaRejeitada("1", std::string(44, '1'), std::string(44, '2')); }},
    {"ExcluirNotaRejeitada", "/api/excluirNotaRejeitada", 300000,
     [](TNFCEApi& a) { a.ExcluirNotaRejeitada("1", std::string(44, '1')); }},
    {"ReenviarEmailSMS", "/api/reenviarEmailSMS", 300000, [](TNFCEApi& a) { a.ReenviarEmailSMS("1", {"k"}, {"e"}); }},
    {"CadastrarEmpresa", "/api/cadastrarEmpresa", 10000, [](TNFCEApi& a) { a.CadastrarEmpresa(TEmpresa()); }},
    {"CadastrarUsuario", "/api/usuarios", 60000, [](TNFCEApi& a) { a.CadastrarUsuario(TUsuario()); }},
    {"BuscaEmpresaPorCNPJ", "/api/empresas/cnpj/123", 5000, [](TNFCEApi& a) { a.BuscaEmpresaPorCNPJ("123"); }},
    {"BuscaUsuarioPorLogin", "/api/usuarios/login/ana", 60000, [](TNFCEApi& a) { a.BuscaUsuarioPorLogin("ana"); }},
};

INSTANTIATE_TEST_SUITE_P(Operations, LimitPerOperation, ::testing::ValuesIn(kLimites),
                         [](const auto& caso) { return std::string(caso.param.nome); });

TEST_F(TimeLimitsTest, LogoffAlsoWaitsFiveSeconds) {
  servidor.Answer(Caminho("/api/statusAPI"), 200, "");
  ASSERT_TRUE(api.StatusAPI());
  ASSERT_TRUE(TNFCEApiAcessoTeste::Logoff(api));
  EXPECT_EQ(Limites("/oauth/logoff"), std::vector<int>{5000});
}

}  // namespace
