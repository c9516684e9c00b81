#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <grp.h>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "EsperaAte.h"
#include "ProcessoFilho.h"
#include "ProgramasDaPasta.h"
#include "TempDir.h"

namespace {

using namespace std::chrono_literals;

constexpr uid_t kNobody = 65534;
constexpr int kInicios = 100;

struct CasoTroca {
  const char* nome;
  uid_t donoDaPastaAcima;  // who owns the folder above Kindler's, and swaps Kindler's folder there
  bool iniciaAlgum;        // whether Kindler may start its own issuer at all
};

void PrintTo(const CasoTroca& caso, std::ostream* saida) { *saida << caso.nome; }

// Kindler's folder beside a look-alike whose issuer anyone may replace; the owner of the folder
// above swaps the two (renameat2 with RENAME_EXCHANGE) as fast as it can while root runs Kindler
// again and again. Every issuer started records the owner and permissions of its file.
class KindlerSwapTest : public ::testing::TestWithParam<CasoTroca> {
 protected:
  void SetUp() override {
    if (geteuid() != 0) GTEST_SKIP() << "Kindler's checks are root's: this test runs as another user";
    ASSERT_EQ(chmod(base_.path().c_str(), 0755), 0);
    std::filesystem::create_directories(acima_);
    ASSERT_EQ(chmod(acima_.c_str(), 0755), 0);
    Prepara(acima_ / "nfce", 0755);
    Prepara(acima_ / "alheia", 0777);
    ASSERT_EQ(chown(acima_.c_str(), GetParam().donoDaPastaAcima, GetParam().donoDaPastaAcima), 0);
    ASSERT_EQ(setenv("REGISTRA_INICIO", registro_.c_str(), 1), 0);
    WriteWholeFile(registro_, "");
  }

  void TearDown() override {
    if (trocador_ > 0) {
      kill(trocador_, SIGKILL);
      waitpid(trocador_, nullptr, 0);
    }
  }

  // A folder of root's with Kindler and an issuer of the given permissions.
  void Prepara(const std::filesystem::path& pasta, mode_t permissoesEmissor) {
    std::filesystem::create_directories(pasta);
    ASSERT_EQ(chmod(pasta.c_str(), 0755), 0);
    std::filesystem::copy_file(KINDLER_EXE, pasta / "Kindler");
    std::filesystem::copy_file(REGISTRA_INICIO_EXE, pasta / "fiscald.exe");
    ASSERT_EQ(chmod((pasta / "fiscald.exe").c_str(), permissoesEmissor), 0);
  }

  // The owner of the folder above swaps the two folders until killed.
  void IniciaTrocador() {
    trocador_ = fork();
    if (trocador_ != 0) return;
    const uid_t dono = GetParam().donoDaPastaAcima;
    if (setgroups(0, nullptr) != 0 || setgid(dono) != 0 || setuid(dono) != 0) _exit(2);
    const int pasta = open(acima_.c_str(), O_PATH | O_DIRECTORY);
    alarm(120);
    for (;;) renameat2(pasta, "nfce", pasta, "alheia", RENAME_EXCHANGE);
  }

  TempDir base_;
  std::filesystem::path acima_ = base_ / "veltra";
  std::filesystem::path registro_ = base_ / "iniciados.txt";
  pid_t trocador_ = -1;
};

TEST_P(KindlerSwapTest, NeverStartsTheSwappedIssuer) {
  IniciaTrocador();
  ASSERT_GT(trocador_, 0);
  for (int i = 0; i < kInicios; ++i) {
    // By its path, as systemd does: whichever Kindler is there then checks what it opens.
    OpcoesProcessoFilho opcoes;
    opcoes.PastaTrabalho = "/";
    ProcessoFilho kindler(acima_ / "nfce" / "Kindler", {}, opcoes);
    ASSERT_TRUE(kindler.EsperaTermino(20s).has_value());
  }
  kill(trocador_, SIGKILL);
  waitpid(trocador_, nullptr, 0);
  trocador_ = -1;
  // Every issuer started has written its line and ended.
  ASSERT_TRUE(EsperaAte(
      [] {
        for (const auto& [pid, executavel] : ProgramasEmExecucao())
          if (executavel.filename() == "fiscald.exe" || executavel.filename() == "Kindler") return false;
        return true;
      },
      20s));

  std::istringstream linhas(ReadWholeFile(registro_));
  unsigned dono = 0, permissoes = 0;
  int iniciados = 0;
  while (linhas >> dono >> std::oct >> permissoes >> std::dec) {
    ++iniciados;
    EXPECT_EQ(dono, 0u);
    EXPECT_EQ(permissoes & 022, 0u) << "started an issuer that others may replace: " << std::oct << permissoes;
  }
  if (GetParam().iniciaAlgum)
    EXPECT_GT(iniciados, 0) << "Kindler refused its own issuer every time";
  else
    EXPECT_EQ(iniciados, 0);
}

INSTANTIATE_TEST_SUITE_P(Owners, KindlerSwapTest,
                         ::testing::Values(CasoTroca{"RootOwnsTheFolderAbove", 0, true},
                                           CasoTroca{"AnotherAccountOwnsTheFolderAbove", kNobody, false}),
                         [](const auto& caso) { return std::string(caso.param.nome); });

}  // namespace
