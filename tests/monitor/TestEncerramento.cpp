/*
 * Holds a fake branch query open on a condition variable and checks that shutting down the panel's
 * tasks cancels it once and leaves no query running.
 */
#include <chrono>
#include <condition_variable>

#include "EsperaAte.h"
#include "PanelTest.h"

namespace {

// A branch query that waits until its transfer is cancelled, as the client's does at exit.
TEST_F(PanelTest, ClosingCancelsTheQueryUnderWayWithoutWaitingForItsTimeLimit) {
  std::mutex guarda;
  std::condition_variable sinal;
  bool cancelada = false;
  api.OnLine({});
  api.AoConsultarFiliais = [&]() -> std::unique_ptr<TStatusEmissaoEmpresasResponse> {
    std::unique_lock trava(guarda);
    // The flag is tested under the lock, so a cancellation that comes before the wait starts is
    // not lost.
    sinal.wait(trava, [&] { return cancelada; });
    return nullptr;
  };
  api.AoCancelar = [&] {
    std::lock_guard trava(guarda);
    cancelada = true;
    sinal.notify_all();
  };
  Cria();
  painel->tmrStatusTimer();
  // Shutting down before the query has begun would leave nothing under way to cancel.
  ASSERT_TRUE(EsperaAte([&] { return api.Chamadas("ConsultaStatusEmissaoEmpresas") == 1; }, std::chrono::seconds(10)));

  painel->EncerraTarefas();

  EXPECT_FALSE(painel->EmConsulta());
  EXPECT_EQ(api.Chamadas("CancelaTransferencias"), 1);
}

}  // namespace
