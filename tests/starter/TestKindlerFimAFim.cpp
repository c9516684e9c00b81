/*
 * Runs the real Kindler in a temporary folder and judges it by what it leaves behind: exit code,
 * outputs, log, unit file and running processes. Most tests prepare the folder, call Executa and
 * then read the log or the unit folder. CopiaEmissor must come before Executa wherever an issuer
 * is meant to be found, since without it Kindler has nothing to start. The same fixture serves the
 * parameterized tests in which, as root, Kindler must refuse a folder or issuer that others can
 * change.
 */
#include <gtest/gtest.h>

#include <charconv>
#include <chrono>
#include <csignal>
#include <ctime>
#include <functional>
#include <pwd.h>
#include <regex>
#include <sys/stat.h>
#include <unistd.h>

#include "EsperaAte.h"
#include "LinhasDoLog.h"
#include "PortaLivre.h"
#include "ProcessoFilho.h"
#include "ProgramasDaPasta.h"
#include "TempDir.h"
#include "platform/Platform.Paths.h"

namespace {

using namespace std::chrono_literals;

// Kindler copied into a fresh folder, as an installer leaves it; programs still running from the
// folder when the test ends are killed.
class KindlerEndToEndTest : public ::testing::Test {
 protected:
  KindlerEndToEndTest() { std::filesystem::copy_file(KINDLER_EXE, Kindler()); }
  ~KindlerEndToEndTest() override {
    // The issuer is meant to outlive Kindler, so nothing else ends it. This body runs before
    // pasta_ is destroyed, while the folder can still be used to find its processes.
    for (pid_t pid : ProgramasDaPasta(pasta_.path(), "")) kill(pid, SIGKILL);
  }

  std::filesystem::path Kindler() const { return pasta_ / "Kindler"; }

  // The stand-in issuer beside Kindler, on a port of this run.
  void CopiaEmissor() {
    std::filesystem::copy_file(FISCALD_EXE, pasta_ / "fiscald.exe");
    WriteWholeFile(pasta_ / "fiscald.ini", "[SERVIDOR]\nPORTA=" + std::to_string(PortaLivre()) + "\n");
  }

  // Runs Kindler from another folder, as systemd does (its working folder is "/").
  struct Resultado {
    // Empty when the wait gave no exit code; an empty optional differs from any number, so
    // comparing with 0 fails then too.
    std::optional<int> Codigo;
    std::string Saida;
    std::string Erros;
  };
  // Waits for the end before reading the outputs. Both files have fixed names that the next call
  // uses again, so the texts are returned as copies.
  Resultado Executa(const std::vector<std::string>& argumentos) {
    OpcoesProcessoFilho opcoes;
    opcoes.PastaTrabalho = "/";
    opcoes.ArquivoSaida = pasta_ / "saida.txt";
    opcoes.ArquivoErros = pasta_ / "erros.txt";
    ProcessoFilho kindler(Kindler(), argumentos, opcoes);
    // Not an ASSERT, which returns without a value and so compiles only in functions that return
    // void.
    EXPECT_TRUE(kindler.Iniciou());
    Resultado resultado{kindler.EsperaTermino(20s), {}, {}};
    resultado.Saida = ReadWholeFile(pasta_ / "saida.txt");
    resultado.Erros = ReadWholeFile(pasta_ / "erros.txt");
    return resultado;
  }

  std::string LogKindler() const {
    std::string texto;
    std::error_code erro;
    // With the error code given, a missing log folder yields an empty loop instead of an
    // exception, so the result is empty text. A run across midnight may leave two files, joined
    // here in no particular order.
    for (const auto& arquivo : std::filesystem::directory_iterator(pasta_ / "log", erro))
      if (std::regex_match(platform::Utf8FromPath(arquivo.path().filename()), std::regex("LogKindler\\d{8}\\.txt")))
        texto += ReadWholeFile(arquivo.path());
    return texto;
  }

  // The number Kindler logged for the start, once it logged both lines as expected: two INFO lines
  // of its own with an empty version, the issuer's path and then the start's result.
  std::optional<long> RetornoLogado() const {
    constexpr std::string_view kRetorno = "Enviado comando ShellExecute para o Windows. Retorno: ";
    const std::vector<LinhaDoLog> linhas = LinhasDoLog(LogKindler());
    const std::string executando = "Executando API: " + platform::Utf8FromPath(pasta_ / "fiscald.exe");
    // Looks at neighbouring pairs of lines. Writing i + 1 < size, not i < size - 1, keeps an empty
    // log from wrapping around to a huge count.
    for (std::size_t i = 0; i + 1 < linhas.size(); ++i) {
      const std::string& enviado = linhas[i + 1].Texto;
      if (!DoKindler(linhas[i]) || !DoKindler(linhas[i + 1]) || linhas[i].Texto != executando ||
          !enviado.starts_with(kRetorno))
        continue;
      long retorno = 0;
      const char* fim = enviado.data() + enviado.size();
      // The number must reach the end of the line: "Retorno: 42" gives 42, while "Retorno: 42x"
      // stops before fim and the search goes on.
      const auto [lido, erro] = std::from_chars(enviado.data() + kRetorno.size(), fim, retorno);
      if (erro == std::errc() && lido == fim) return retorno;
    }
    return std::nullopt;
  }

  static bool DoKindler(const LinhaDoLog& linha) {
    return linha.Versao.empty() && linha.Nivel == "INFO" && linha.Remetente == "TVeltraNFCeStarter";
  }

  TempDir pasta_;
};

TEST_F(KindlerEndToEndTest, StartsTheIssuerBesideItAndLeavesItRunningAfterEnding) {
  CopiaEmissor();
  const Resultado resultado = Executa({});
  ASSERT_EQ(resultado.Codigo, 0) << resultado.Erros;

  const auto retorno = RetornoLogado();
  ASSERT_TRUE(retorno.has_value()) << LogKindler();
  EXPECT_GT(*retorno, 32);
  // Exactly one issuer must be running. The check is repeated for up to ten seconds because the
  // issuer is a separate process, with a timing of its own.
  EXPECT_TRUE(EsperaAte([&] { return ProgramasDaPasta(pasta_.path(), "fiscald.exe").size() == 1; }, 10s));
  EXPECT_TRUE(ProgramasDaPasta(pasta_.path(), "Kindler").empty());
  EXPECT_EQ(LogKindler().find("ERRO"), std::string::npos);
}

// The first and last positions of the text differ only when it appears at least twice: one
// occurrence gives the same position, and none gives npos for both.
TEST_F(KindlerEndToEndTest, StartingAgainStartsASecondIssuerWithoutCountingProcesses) {
  CopiaEmissor();
  ASSERT_EQ(Executa({}).Codigo, 0);
  ASSERT_EQ(Executa({}).Codigo, 0);
  // The second issuer cannot take the port and ends by itself; both were started.
  EXPECT_NE(LogKindler().find("Retorno: 42"), LogKindler().rfind("Retorno: 42"));
}

// The folder exists and the issuer does not, hence 2 and not 3. The failed start shows only in the
// log, as the exit code stays 0.
TEST_F(KindlerEndToEndTest, WithoutTheIssuerLogsTheShellsFileNotFoundAndEndsNormally) {
  const Resultado resultado = Executa({});
  EXPECT_EQ(resultado.Codigo, 0);
  EXPECT_EQ(RetornoLogado(), 2) << LogKindler();
}

TEST_F(KindlerEndToEndTest, InstallWritesTheUnitToTheGivenFolderAndUninstallRemovesIt) {
  const std::filesystem::path pastaUnidades = pasta_ / "units";
  std::filesystem::create_directory(pastaUnidades);
  const std::filesystem::path unidade = pastaUnidades / "VeltraNFCeStarter.service";

  const Resultado instalacao = Executa({"-install", "-unitdir=" + platform::Utf8FromPath(pastaUnidades)});
  ASSERT_EQ(instalacao.Codigo, 0) << instalacao.Erros;
  const std::string texto = ReadWholeFile(unidade);
  // The lines are searched one by one, so their order in the unit is free. The newline closing
  // each text makes it match a value's end, not just its beginning.
  for (const std::string& linha : std::vector<std::string>{
           "Description=Veltra NFC-e Starter\n", "Type=oneshot\n", "KillMode=process\n", "WantedBy=multi-user.target\n",
           "After=postgresql.service\n", "Requires=postgresql.service\n",
           "ExecStart=\"" + platform::Utf8FromPath(Kindler()) + "\"\n"})
    EXPECT_NE(texto.find(linha), std::string::npos) << linha << " in\n" << texto;
  EXPECT_NE(instalacao.Saida.find("instalado"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(pasta_ / "log")) << "installing starts nothing";

  // The slash forms in capitals must undo what the hyphen forms installed, and /SILENT must leave
  // standard output empty.
  const Resultado remocao = Executa({"/UNINSTALL", "/SILENT", "/UNITDIR=" + platform::Utf8FromPath(pastaUnidades)});
  EXPECT_EQ(remocao.Codigo, 0) << remocao.Erros;
  EXPECT_FALSE(std::filesystem::exists(unidade));
  EXPECT_EQ(remocao.Saida, "");
}

TEST_F(KindlerEndToEndTest, AFolderItCannotWriteIsReportedOnStandardErrorWithAFailingExit) {
  // A file where the folder should be: not even root can write there.
  WriteWholeFile(pasta_ / "arquivo", "");
  // /SILENT does not cover errors: the message is still expected on standard error.
  const Resultado resultado =
      Executa({"/INSTALL", "/SILENT", "/UNITDIR=" + platform::Utf8FromPath(pasta_ / "arquivo")});
  EXPECT_NE(resultado.Codigo, 0);
  EXPECT_NE(resultado.Erros.find("Não foi possível gravar"), std::string::npos) << resultado.Erros;

  const Resultado remocao = Executa({"-uninstall", "-unitdir=" + platform::Utf8FromPath(pasta_ / "arquivo")});
  EXPECT_NE(remocao.Codigo, 0);
  EXPECT_NE(remocao.Erros.find("não está instalado"), std::string::npos) << remocao.Erros;
}

// Covers three sources for the service's user: a name that exists, one that doesn't, which ends
// with code 2, and no name at all, where the owner of Kindler's folder is taken.
TEST_F(KindlerEndToEndTest, InstallRunsTheServiceAsTheUserNamedOrAsTheOwnerOfItsFolder) {
  const std::filesystem::path pastaUnidades = pasta_ / "units";
  std::filesystem::create_directory(pastaUnidades);
  const std::filesystem::path unidade = pastaUnidades / "VeltraNFCeStarter.service";

  ASSERT_EQ(Executa({"-install", "-user=root", "-unitdir=" + platform::Utf8FromPath(pastaUnidades)}).Codigo, 0);
  EXPECT_NE(ReadWholeFile(unidade).find("User=root\nGroup=root\n"), std::string::npos) << ReadWholeFile(unidade);

  const Resultado desconhecido =
      Executa({"-install", "-user=ninguem-nesta-maquina", "-unitdir=" + platform::Utf8FromPath(pastaUnidades)});
  EXPECT_EQ(desconhecido.Codigo, 2);
  EXPECT_NE(desconhecido.Erros.find("ninguem-nesta-maquina"), std::string::npos) << desconhecido.Erros;

  // Placed here and not at the top, so that the checks above also run for ordinary users.
  if (geteuid() != 0) GTEST_SKIP() << "giving the folder to another user needs root";
  const passwd* nobody = getpwnam("nobody");
  ASSERT_NE(nobody, nullptr);
  ASSERT_EQ(chown(pasta_.path().c_str(), nobody->pw_uid, nobody->pw_gid), 0);
  ASSERT_EQ(Executa({"-install", "-unitdir=" + platform::Utf8FromPath(pastaUnidades)}).Codigo, 0);
  // The group's name is left out because the group of nobody differs between systems.
  EXPECT_NE(ReadWholeFile(unidade).find("User=nobody\nGroup="), std::string::npos) << ReadWholeFile(unidade);
}

// Started as root, Kindler would run as root whatever others may put in its folder.
struct CasoPastaAberta {
  const char* nome;
  // Makes the one change that must lead to the refusal; it gets the folder with Kindler and the
  // issuer already in place.
  std::function<void(const std::filesystem::path& pasta)> abre;
  // A piece of the reason expected in the log, not the whole line.
  const char* motivo;
};

void PrintTo(const CasoPastaAberta& caso, std::ostream* saida) { *saida << caso.nome; }

// Takes only the parameter interface, because TestWithParam would bring in ::testing::Test a
// second time beside the fixture's.
class KindlerAsRootTest : public KindlerEndToEndTest, public ::testing::WithParamInterface<CasoPastaAberta> {};

TEST_P(KindlerAsRootTest, StartsNothingThatOthersMayReplaceAndSaysWhyInItsLog) {
  if (geteuid() != 0) GTEST_SKIP() << "the refusal is root's: this test runs as another user";
  CopiaEmissor();
  // Comes after the copy, since two of the cases change the permissions of the issuer itself.
  GetParam().abre(pasta_.path());
  const Resultado resultado = Executa({});
  EXPECT_EQ(resultado.Codigo, 0);
  const std::string log = LogKindler();
  EXPECT_NE(log.find("Erro ao executar API: o emissor não foi iniciado como root porque"), std::string::npos) << log;
  EXPECT_NE(log.find(GetParam().motivo), std::string::npos) << log;
  // This word belongs to the line logged for a start, so its absence shows that none was
  // attempted.
  EXPECT_EQ(log.find("ShellExecute"), std::string::npos) << log;
  EXPECT_TRUE(ProgramasDaPasta(pasta_.path(), "fiscald.exe").empty());
}

// Mode 0777 lets everyone write, while 0775 gives write to the group but not to others, so the two
// issuer cases expect different reasons. The names become test names and must stay free of spaces
// and punctuation.
INSTANTIATE_TEST_SUITE_P(
    Attacks, KindlerAsRootTest,
    ::testing::Values(
        CasoPastaAberta{"FolderEveryoneWrites", [](const std::filesystem::path& pasta) { chmod(pasta.c_str(), 0777); },
                        "pode ser alterada por qualquer usuário"},
        CasoPastaAberta{"FolderOfAnotherUser",
                        [](const std::filesystem::path& pasta) {
                          const passwd* nobody = getpwnam("nobody");
                          ASSERT_NE(nobody, nullptr);
                          // Group 0 is kept, so the owner is the only thing that changes and the
                          // only one to blame in the message.
                          ASSERT_EQ(chown(pasta.c_str(), nobody->pw_uid, 0), 0);
                        },
                        "pode ser alterada por seu dono, nobody"},
        CasoPastaAberta{"IssuerEveryoneWrites",
                        [](const std::filesystem::path& pasta) { chmod((pasta / "fiscald.exe").c_str(), 0777); },
                        "fiscald.exe pode ser alterado por qualquer usuário"},
        CasoPastaAberta{"IssuerTheGroupWrites",
                        [](const std::filesystem::path& pasta) { chmod((pasta / "fiscald.exe").c_str(), 0775); },
                        "fiscald.exe pode ser alterado por usuários do seu grupo"}),
    [](const auto& caso) { return std::string(caso.param.nome); });

// A link planted at the day's log would make Kindler append to any file of the system.
TEST_F(KindlerEndToEndTest, ALinkPlantedAtItsLogIsRefusedOnStandardErrorAndItsTargetLeftAlone) {
  TempDir outraPasta;
  const std::filesystem::path alvo = outraPasta / "alvo";
  WriteWholeFile(alvo, "de outro\n");
  std::filesystem::create_directory(pasta_ / "log");
  // Today's and the next day's name, so a run across midnight finds its link too.
  const std::time_t agora = std::time(nullptr);
  for (const std::time_t momento : {agora, agora + 24 * 60 * 60}) {
    std::tm dia{};
    localtime_r(&momento, &dia);
    // Large enough: 10 letters, 8 digits and ".txt" make 22 characters, 23 with the closing zero.
    char nome[32];
    std::strftime(nome, sizeof nome, "LogKindler%Y%m%d.txt", &dia);
    std::filesystem::create_symlink(alvo, pasta_ / "log" / nome);
  }

  const Resultado resultado = Executa({});
  EXPECT_EQ(resultado.Codigo, 0);
  EXPECT_EQ(ReadWholeFile(alvo), "de outro\n");
  EXPECT_NE(resultado.Erros.find("link simbólico"), std::string::npos) << resultado.Erros;
  // The first newline is also the last, so the refusal is told once and not for every line that
  // was to be logged.
  EXPECT_EQ(resultado.Erros.find('\n'), resultado.Erros.rfind('\n')) << "one line: " << resultado.Erros;
}

TEST_F(KindlerEndToEndTest, AnUnknownSwitchIsRefusedAndStartsNothing) {
  // The issuer is there to be started; otherwise finding none running would prove nothing.
  CopiaEmissor();
  const Resultado resultado = Executa({"/START"});
  EXPECT_NE(resultado.Codigo, 0);
  EXPECT_NE(resultado.Erros.find("/START"), std::string::npos);
  EXPECT_TRUE(ProgramasDaPasta(pasta_.path(), "fiscald.exe").empty());
}

}  // namespace
