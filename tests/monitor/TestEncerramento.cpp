#include <chrono>
#include <future>

#include "EsperaAte.h"
#include "PainelTeste.h"

namespace {

TEST_F(PainelTeste, EncerrarCancelaAConsultaEmCursoSemEsperarSeuTempoLimite) {
  servidor.Answer("/nfceapi/api/statusAPI", 200, "");
  std::promise<void> libera;
  std::shared_future<void> liberada = libera.get_future().share();
  servidor.Handle("/nfceapi/api/statusEmissaoEmpresas", [liberada](const RecordedRequest&) {
    liberada.wait_for(std::chrono::seconds(20));  // a branch query that takes its time
    return ScriptedAnswer{200, R"({"retornoStatusEmissao":[]})", "application/json", {}};
  });
  Cria();
  painel->tmrStatusTimer();
  ASSERT_TRUE(
      EsperaAte([&] { return servidor.CountTo("/nfceapi/api/statusEmissaoEmpresas") == 1; }, std::chrono::seconds(10)));

  painel->EncerraTarefas();
  const bool cancelada = !painel->EmConsulta();
  libera.set_value();
  EXPECT_TRUE(cancelada);
  logApi.Flush();
  EXPECT_NE(ReadWholeFile(logApi.NomeLog()).find("Transferência cancelada"), std::string::npos);
}

}  // namespace
