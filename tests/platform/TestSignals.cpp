/*
 * Raises real SIGTERM and SIGINT in the test process and checks that the watcher turns them into
 * names handed to a callback. PedidosRecebidos supplies that callback and collects the names under
 * a mutex, while the test thread waits on its condition variable. TratamentoAtual reads the
 * installed handler, to show that the default one is back once the watcher is destroyed.
 */
#include <gtest/gtest.h>

#include <condition_variable>
#include <csignal>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/Platform.Signals.h"

namespace {

// The names the watcher handed over, in order, with a wait for the next one.
class PedidosRecebidos {
 public:
  platform::ShutdownSignalWatcher::Callback Callback() {
    return [this](std::string_view nome) {
      std::lock_guard lock(vMutex);
      vNomes.emplace_back(nome);
      vChegou.notify_all();
    };
  }

  std::vector<std::string> EsperaQuantos(std::size_t quantos) {
    std::unique_lock lock(vMutex);
    // After ten seconds the names received so far are returned anyway, so the caller's comparison
    // fails and shows them.
    vChegou.wait_for(lock, std::chrono::seconds(10), [&] { return vNomes.size() >= quantos; });
    return vNomes;
  }

 private:
  std::mutex vMutex;
  std::condition_variable vChegou;
  std::vector<std::string> vNomes;
};

void (*TratamentoAtual(int sinal))(int) {
  struct sigaction atual {};
  // A null new action makes this a plain read: the handler in place stays.
  sigaction(sinal, nullptr, &atual);
  return atual.sa_handler;
}

TEST(ShutdownSignalWatcherTest, EachRequestReachesTheCallbackByNameWhateverThreadItHits) {
  PedidosRecebidos recebidos;
  // Declared after recebidos and so destroyed before it: the callback keeps a pointer to
  // recebidos.
  platform::ShutdownSignalWatcher watcher(recebidos.Callback());
  // Fatal on purpose: under the default handling, the raise below would end the whole test
  // process.
  ASSERT_TRUE(watcher.Watching());
  std::raise(SIGTERM);
  std::thread([] { std::raise(SIGINT); }).join();
  EXPECT_EQ(recebidos.EsperaQuantos(2), (std::vector<std::string>{"SIGTERM", "SIGINT"}));
}

TEST(ShutdownSignalWatcherTest, AfterTheWatcherEndsTheRequestsHaveTheirDefaultEffectAgain) {
  {
    PedidosRecebidos recebidos;
    platform::ShutdownSignalWatcher watcher(recebidos.Callback());
    EXPECT_NE(TratamentoAtual(SIGTERM), SIG_DFL);
    EXPECT_NE(TratamentoAtual(SIGINT), SIG_DFL);
  }
  EXPECT_EQ(TratamentoAtual(SIGTERM), SIG_DFL);
  EXPECT_EQ(TratamentoAtual(SIGINT), SIG_DFL);

  // A second watcher works as the first did.
  PedidosRecebidos recebidos;
  platform::ShutdownSignalWatcher watcher(recebidos.Callback());
  std::raise(SIGTERM);
  EXPECT_EQ(recebidos.EsperaQuantos(1), std::vector<std::string>{"SIGTERM"});
}

}  // namespace
