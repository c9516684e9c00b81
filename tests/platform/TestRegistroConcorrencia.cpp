/*
 * Makes six forked processes write to the same new store at once and checks that no write is lost.
 * A store is new only for its first writers, so the race is repeated over forty rounds with a file
 * of its own for each.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "TempDir.h"
#include "platform/Platform.Registro.h"
#include "platform/Platform.Paths.h"

namespace {

// Several programs writing their first setting at the same moment all find a new, empty store;
// none of those writes may be refused as "database is locked".
TEST(RegistryStoreTest, ProcessesCreatingTheStoreAtOnceAllWrite) {
  constexpr int kRodadas = 40;
  constexpr int kProcessos = 6;
  TempDir pasta;
  int recusados = 0;
  for (int rodada = 0; rodada < kRodadas; ++rodada) {
    const auto arquivo = pasta.path() / platform::PathFromUtf8("registro" + std::to_string(rodada) + ".db");
    std::vector<pid_t> filhos;
    for (int processo = 0; processo < kProcessos; ++processo) {
      const pid_t pid = fork();
      ASSERT_GE(pid, 0);
      if (pid == 0) {
        // The child must leave through _exit on both paths: returning or throwing would carry on
        // the parent's test run in a second process. The exit status is all it reports.
        try {
          platform::RegistryStore(arquivo).Write("Carga\\P" + std::to_string(processo), "V",
                                                 {platform::RegistryType::DWord, {1, 0, 0, 0}});
          _exit(0);
        } catch (...) {
          _exit(1);
        }
      }
      filhos.push_back(pid);
    }
    for (const pid_t pid : filhos) {
      int status = 0;
      ASSERT_EQ(waitpid(pid, &status, 0), pid);
      // A child ended by a signal counts as refused too, not just one that caught an exception.
      if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) ++recusados;
    }
    const platform::RegistryStore loja(arquivo);
    for (int processo = 0; processo < kProcessos; ++processo)
      EXPECT_EQ(loja.Read("Carga\\P" + std::to_string(processo), "V").Status,
                platform::RegistryStore::ReadStatus::Found)
          << "round " << rodada << ", process " << processo;
  }
  EXPECT_EQ(recusados, 0);
}

}  // namespace
