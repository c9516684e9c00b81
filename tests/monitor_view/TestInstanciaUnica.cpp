/*
 * Checks that a second copy of the program can ask the first to show its window, and that copies
 * in different folders do not reach each other. The request blocks on a thread of its own, while
 * the test thread plays the first copy and pumps Qt's events so the server can answer.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <atomic>
#include <future>

#include "AplicacaoOffscreen.h"
#include "EsperaAte.h"
#include "Runtime.InstanciaUnica.Qt.h"
#include "TempDir.h"

namespace {

// A second copy's request, from a thread of its own while the first copy's loop runs here.
std::future<bool> PedeJanela(const std::filesystem::path& pPasta) {
  // The path is captured by copy, so the thread does not depend on the caller's reference.
  return std::async(std::launch::async, [pPasta] { return PedeJanelaDaPrimeiraCopia(pPasta); });
}

bool AguardaComLaco(std::future<bool>& pPedido) {
  EXPECT_TRUE(EsperaAte(
      [&] {
        QCoreApplication::processEvents();
        return pPedido.wait_for(std::chrono::milliseconds(0)) == std::future_status::ready;
      },
      std::chrono::seconds(10)));
  return pPedido.get();
}

TEST(SingleInstanceTest, ASecondCopyBringsTheFirstOnesWindowForward) {
  AplicacaoOffscreen();
  TempDir pasta;
  int pedidos = 0;
  TServidorInstancia primeira(pasta.path(), [&] { ++pedidos; });
  ASSERT_TRUE(primeira.Escutando());

  auto pedido = PedeJanela(pasta.path());
  EXPECT_TRUE(AguardaComLaco(pedido));
  // The reply and the callback are awaited separately, so their order does not matter.
  EXPECT_TRUE(EsperaAte(
      [&] {
        QCoreApplication::processEvents();
        return pedidos == 1;
      },
      std::chrono::seconds(10)));
}

TEST(SingleInstanceTest, AnotherFoldersOrielIsNotReachedAndNothingAnsweringIsToldFalse) {
  AplicacaoOffscreen();
  TempDir pasta, outra;
  int pedidos = 0;
  TServidorInstancia primeira(pasta.path(), [&] { ++pedidos; });
  EXPECT_NE(NomeDaInstancia(pasta.path()), NomeDaInstancia(outra.path()));
  auto pedido = PedeJanela(outra.path());
  EXPECT_FALSE(AguardaComLaco(pedido));
  EXPECT_EQ(pedidos, 0);
}

}  // namespace
