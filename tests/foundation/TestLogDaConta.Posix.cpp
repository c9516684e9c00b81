/*
 * Checks that the log writer keeps accounts apart in a folder they share, and leaves alone
 * whatever was put beforehand where its folder or file would go. The fixture builds the shared
 * folder, and each call to its writing helper opens a log, writes one line, flushes and closes it.
 * The tests then judge by the file system alone: owners, modes and contents. A second account is
 * played by a forked child or by files given away with lchown, which takes root, so those cases
 * are skipped for other users.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <grp.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "ManualClock.h"
#include "TempDir.h"
#include "foundation/Util.LogArquivo.h"
#include "platform/Platform.Paths.h"

namespace {

constexpr uid_t kNobody = 65534;

// Accounts sharing a log folder (the service install's, setgid and sticky, writable by the group):
// each account's lines go to a folder of its own that nobody else can write, replace or read.
class AccountLogTest : public testing::Test {
 protected:
  AccountLogTest() {
    std::filesystem::create_directories(compartilhada);
    // A separate chmod, because the mode given at creation is cut by the umask. 03777 is setgid
    // (02000), sticky (01000) and rwx for all; the child below has no shared group, so it needs
    // the bits for others to create its folder.
    chmod(compartilhada.c_str(), 03777);
  }

  static bool Root() { return geteuid() == 0; }

  // An empty account writes in the shared folder itself, as the service account's programs do.
  std::string Escreve(const std::string& pConta, const std::string& pTexto) {
    TLogArquivo log("Oriel", compartilhada, relogio);
    // Chosen before the first line is logged, so that no line goes to the shared folder.
    if (!pConta.empty()) log.UsaPastaDaConta(pConta);
    log.Info(nullptr, pTexto);
    log.Flush();
    return log.NomeLog();
  }

  TempDir dir;
  // This date gives the 20261218 in arquivoDoDia; change both together.
  ManualClock relogio{EncodeDate(2026, 12, 18) + EncodeTime(9, 0, 0, 0)};
  // Built from dir, so it must stay declared after it: members are initialised in declaration
  // order.
  std::filesystem::path compartilhada = dir / "log";
  std::string arquivoDoDia = "LogOriel20261218.txt";
};

TEST_F(AccountLogTest, EachAccountWritesInAnOwnerOnlyFolderOfItsOwn) {
  if (!Root()) GTEST_SKIP() << "needs root, to run the second account";
  // The other operator, in a child of its own account.
  const pid_t filho = fork();
  if (filho == 0) {
    // Groups go first and the user last, since after setuid the process may no longer change its
    // groups. Exit code 2 reaches the parent through waitpid and fails the test there.
    if (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0) _exit(2);
    Escreve("nobody", "linha do outro operador");
    // Ends the child with _exit, so it neither goes on into the parent's checks nor flushes output
    // buffers copied by the fork.
    _exit(0);
  }
  int estado = 0;
  ASSERT_EQ(waitpid(filho, &estado, 0), filho);
  ASSERT_TRUE(WIFEXITED(estado) && WEXITSTATUS(estado) == 0) << estado;

  EXPECT_EQ(Escreve("root", "linha deste operador"), platform::Utf8FromPath(compartilhada / "root" / arquivoDoDia));

  for (const auto& [conta, dono, texto] : {std::tuple{"root", uid_t{0}, "linha deste operador"},
                                           std::tuple{"nobody", kNobody, "linha do outro operador"}}) {
    // lstat does not follow a link, so a link to a folder would fail the S_ISDIR check.
    struct stat pasta {};
    ASSERT_EQ(lstat((compartilhada / conta).c_str(), &pasta), 0) << conta;
    EXPECT_TRUE(S_ISDIR(pasta.st_mode));
    EXPECT_EQ(pasta.st_uid, dono) << conta;
    EXPECT_EQ(pasta.st_mode & 0777, 0700u) << conta;  // the set-group-id bit comes from the shared folder
    // Readable despite mode 0700 because the test itself runs as root.
    EXPECT_NE(ReadWholeFile(compartilhada / conta / arquivoDoDia).find(texto), std::string::npos) << conta;
  }
  EXPECT_FALSE(std::filesystem::exists(compartilhada / arquivoDoDia)) << "no line in the shared folder itself";
}

struct CasoPlantado {
  const char* nome;
  bool precisaDeRoot;
  const char* conta;  // who writes then
  // Plants something where `pConta`'s folder or file will be; gives the path whose content must stay.
  using Caminho = std::filesystem::path;
  // Runs after the fixture has made the shared folder. A returned folder must stay empty; a
  // returned file must keep its text.
  std::function<Caminho(const Caminho& pCompartilhada, const std::string& pArquivo)> planta;
};

// Found by googletest through the argument's namespace; without it a failure would print the
// struct's raw bytes.
void PrintTo(const CasoPlantado& caso, std::ostream* saida) { *saida << caso.nome; }

class PlantedLogTest : public AccountLogTest, public testing::WithParamInterface<CasoPlantado> {};

// What another account plants before this one writes is never written to, nor through.
TEST_P(PlantedLogTest, NothingIsWrittenIntoWhatAnotherAccountPlanted) {
  if (GetParam().precisaDeRoot && !Root()) GTEST_SKIP() << "needs root, to give a file to another account";
  const std::filesystem::path alvo = GetParam().planta(compartilhada, arquivoDoDia);
  // For a folder this stays empty and unused, as the check below takes the other branch.
  const std::string antes = std::filesystem::is_regular_file(alvo) ? ReadWholeFile(alvo) : "";

  Escreve(GetParam().conta, "linha que não pode ir parar lá");

  if (std::filesystem::is_directory(alvo))
    EXPECT_TRUE(std::filesystem::is_empty(alvo)) << "nothing created in another's folder";
  else
    EXPECT_EQ(ReadWholeFile(alvo), antes);
}

// Each nome becomes part of a test name, so it must be unique and hold only letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Cases, PlantedLogTest,
    testing::Values(CasoPlantado{"AccountFolderIsALink", false, "caixa1",
                                 [](const std::filesystem::path& pCompartilhada, const std::string&) {
                                   const auto alvo = pCompartilhada.parent_path() / "alheia";
                                   std::filesystem::create_directories(alvo);
                                   // The link's target is what gets returned, so a file created
                                   // through the link would show up there.
                                   std::filesystem::create_directory_symlink(alvo, pCompartilhada / "caixa1");
                                   return alvo;
                                 }},
                    CasoPlantado{"AccountFolderOfAnotherAccount", true, "caixa1",
                                 [](const std::filesystem::path& pCompartilhada, const std::string&) {
                                   const auto alvo = pCompartilhada / "caixa1";
                                   std::filesystem::create_directories(alvo);
                                   // Open to everyone, so the owner is what marks the folder as
                                   // foreign, not a lack of permission.
                                   chmod(alvo.c_str(), 0777);
                                   EXPECT_EQ(lchown(alvo.c_str(), kNobody, kNobody), 0);
                                   return alvo;
                                 }},
                    CasoPlantado{"DailyFileIsALink", false, "caixa1",
                                 [](const std::filesystem::path& pCompartilhada, const std::string& pArquivo) {
                                   std::filesystem::create_directories(pCompartilhada / "caixa1");
                                   const auto alvo = pCompartilhada.parent_path() / "shadow";
                                   WriteWholeFile(alvo, "root:x:0:\n");
                                   std::filesystem::create_symlink(alvo, pCompartilhada / "caixa1" / pArquivo);
                                   return alvo;
                                 }},
                    CasoPlantado{"DailyFileIsAHardLink", false, "caixa1",
                                 [](const std::filesystem::path& pCompartilhada, const std::string& pArquivo) {
                                   std::filesystem::create_directories(pCompartilhada / "caixa1");
                                   const auto alvo = pCompartilhada.parent_path() / "Oriel.ini";
                                   WriteWholeFile(alvo, "[CONFIG]\n");
                                   // A hard link is a regular file to lstat; only its link count
                                   // of 2 tells it from an ordinary one.
                                   std::filesystem::create_hard_link(alvo, pCompartilhada / "caixa1" / pArquivo);
                                   return alvo;
                                 }},
                    CasoPlantado{"DailyFileOfAnotherAccount", true, "",
                                 [](const std::filesystem::path& pCompartilhada, const std::string& pArquivo) {
                                   // The shared folder, where the service account's programs write directly.
                                   const auto alvo = pCompartilhada / pArquivo;
                                   WriteWholeFile(alvo, "linhas de outra conta\n");
                                   chmod(alvo.c_str(), 0666);
                                   EXPECT_EQ(lchown(alvo.c_str(), kNobody, kNobody), 0);
                                   return alvo;
                                 }}),
    [](const auto& caso) { return std::string(caso.param.nome); });

}  // namespace
