// A cycle stopped by SIGKILL at any moment of a staging or of a swap, then the next cycle: the
// executable's path always holds the whole old or the whole new file, and the next cycle finishes
// the work and leaves no temporary behind. Each cycle runs in a child process of its own, started
// before any thread of the test exists.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <random>
#include <thread>

#include "AtualizacaoTeste.h"
#include "CertificadosTeste.h"
#include "Pacote.Ficha.h"
#include "ServidorHttpsTeste.h"
#include "TempDir.h"
#include "Versoes.Instaladas.h"
#include "ZipTeste.h"
#include "foundation/Util.Clock.h"
#include "update/Pacote.Verificacao.h"
#include "update/Service.AtualizacaoAutomatica.h"
#include "update/Service.Recursos.h"
#include "platform/Platform.Paths.h"

namespace {

namespace fs = std::filesystem;

enum class Operacao { Preparo, Troca, CicloCompleto };

// The installed issuer ('a') and its new version ('b'): large enough that copying one takes
// several blocks, and bytes that do not pack so well that the archive looks like a bomb.
const std::string& Conteudo(char versao) {
  static const auto gera = [](unsigned semente) {
    std::mt19937 aleatorio(semente);
    std::string bytes(3 * 1024 * 1024 + 17, '\0');
    for (char& c : bytes) c = static_cast<char>('a' + aleatorio() % 16);
    return bytes;
  };
  static const std::string antigo = gera(1);
  static const std::string novo = gera(2);
  return versao == 'a' ? antigo : novo;
}

class PastaDeAtualizacao {
 public:
  PastaDeAtualizacao() {
    AutoridadeTeste ca("CA de teste");
    ca.GravaCertificado(pasta_ / "ca.pem");
    ca.EmiteServidor("IP:127.0.0.1,DNS:localhost", pasta_ / "servidor.pem", pasta_ / "servidor.key");
    WriteWholeFile(Instalado(), Conteudo('a'));
    platform::SetFileModificationTime(Instalado(), std::chrono::system_clock::from_time_t(kMomentoDoPacote));
    CriaZip(pasta_ / "pacote.zip", {{"fiscald.exe", Conteudo('b'), kMomentoDoPacote + 86400}});
  }

  // What a finished staging leaves: the new executable and its record.
  void PreparaCopiaNova() {
    const fs::path novo = pasta_ / "VERSOES_N/fiscald.exe";
    fs::create_directories(novo.parent_path());
    fs::permissions(novo.parent_path(), fs::perms::owner_all);
    WriteWholeFile(novo, Conteudo('b'));
    platform::SetFileModificationTime(novo, std::chrono::system_clock::from_time_t(kMomentoDoPacote + 86400));
    GravaFicha(novo, {"ATUALIZACAO_API", "2.0", fs::file_size(novo), Sha256DoArquivo(novo), "https://site/p.zip"});
  }

  fs::path Instalado() const { return pasta_ / "fiscald.exe"; }
  // The cycles' log lines, for a failure's message.
  std::string Log() const {
    std::string texto;
    std::error_code erro;
    for (const auto& arquivo : fs::directory_iterator(pasta_ / "log", erro)) texto += ReadWholeFile(arquivo.path());
    return texto;
  }
  const fs::path& Caminho() const { return pasta_.path(); }

  // Runs `operacao` in a child process, which kills itself right after file-system step
  // `passoFatal` (0: never) or, given `pronto`, tells through it when the cycle begins. The number
  // of steps it went through when it ran to its end; none when it was killed.
  std::optional<int> CicloEmFilho(Operacao operacao, int passoFatal, int pronto = -1) const {
    const pid_t filho = fork();
    if (filho == 0) _exit(Ciclo(operacao, passoFatal, pronto));
    int estado = 0;
    waitpid(filho, &estado, 0);
    if (WIFSIGNALED(estado) && WTERMSIG(estado) == SIGKILL) return std::nullopt;
    return WIFEXITED(estado) ? WEXITSTATUS(estado) : -1;  // -1: it failed otherwise
  }

  // Runs a whole cycle in a child process and kills it `atraso` after it begins; true when it was
  // killed before its end. The sleep is the moment of the crash, not a wait for the child.
  bool CicloMortoApos(std::chrono::microseconds atraso) const {
    int canal[2];
    if (pipe(canal) != 0) return false;
    const pid_t filho = fork();
    if (filho == 0) {
      close(canal[0]);
      _exit(Ciclo(Operacao::CicloCompleto, 0, canal[1]));
    }
    close(canal[1]);
    char comecou = 0;
    if (read(canal[0], &comecou, 1) == 1) std::this_thread::sleep_for(atraso);
    close(canal[0]);
    kill(filho, SIGKILL);  // harmless once it ended: it stays a zombie until reaped below
    int estado = 0;
    waitpid(filho, &estado, 0);
    return WIFSIGNALED(estado) && WTERMSIG(estado) == SIGKILL;
  }

  // The names left in the folders the cycle works in that no finished cycle leaves.
  std::vector<std::string> Sobras() const {
    std::vector<std::string> sobras;
    for (const fs::path& pasta : {pasta_.path(), pasta_ / "VERSOES_N", pasta_ / "VERSOES_OLD"}) {
      std::error_code erro;
      for (const auto& entrada : fs::directory_iterator(pasta, erro)) {
        const std::string nome = platform::Utf8FromPath(entrada.path().filename());
        if (nome.starts_with(".") ||
            (pasta.filename() == "VERSOES_N" && nome != "fiscald.exe" && nome != "fiscald.exe.verificado"))
          sobras.push_back(platform::Utf8FromPath(entrada.path()));
      }
    }
    return sobras;
  }

 private:
  int Ciclo(Operacao operacao, int passoFatal, int pronto) const {
    int passos = 0;
    {
      TLogArquivo log("Teste", pasta_ / "log", SystemClock());
      TRecursosService recursos(pasta_.path());
      ServidorHttpsTeste servidor(pasta_ / "servidor.pem", pasta_ / "servidor.key");
      servidor.Publica("/documentos/VeltraNFCe/pacote.zip", ReadWholeFile(pasta_ / "pacote.zip"));
      TOpcoesDownload opcoes;
      opcoes.ArquivoCA = platform::Utf8FromPath(pasta_ / "ca.pem");
      TAtualizacaoAutomaticaService servico(
          {"", servidor.Url("/documentos/")}, opcoes,
          [](bool, const std::string&) -> std::unique_ptr<WebServiceIntegrador> {
            return std::make_unique<VersaoRoteirizada>([](int, const std::string&) { return ItemPublicado("2.0"); });
          },
          recursos, platform::Utf8FromPath(pasta_.path()), log);
      servico.SetPassoArquivos([&](std::string_view) {
        if (++passos == passoFatal) raise(SIGKILL);
      });
      if (pronto >= 0 && write(pronto, "p", 1) != 1) return 255;
      if (operacao != Operacao::Troca) servico.VerificaAtualizacao(10, "1.0", "ATUALIZACAO_API", true);
      if (operacao != Operacao::Preparo) servico.AtualizaVersaoLocalBaixada(platform::Utf8FromPath(Instalado()), "");
    }
    return passos;
  }

  TempDir pasta_;
};

// After a killed cycle: the executable whole, old or new; after the next one: new, recorded, and
// nothing left over.
void ConfereInterrupcaoERetomada(PastaDeAtualizacao& pasta, const std::string& onde) {
  SCOPED_TRACE(onde);
  const std::string instalado = ReadWholeFile(pasta.Instalado());
  EXPECT_TRUE(instalado == Conteudo('a') || instalado == Conteudo('b')) << instalado.size() << " bytes";

  ASSERT_GE(pasta.CicloEmFilho(Operacao::CicloCompleto, 0).value_or(-1), 0);
  EXPECT_TRUE(ReadWholeFile(pasta.Instalado()) == Conteudo('b')) << pasta.Log();
  EXPECT_EQ(LeVersoesProduto(pasta.Caminho() / "VERSOES_OLD", "ATUALIZACAO_API").Instalada, "2.0");
  EXPECT_TRUE(ReadWholeFile(pasta.Caminho() / "VERSOES_OLD/OLD-fiscald.exe") == Conteudo('a'));
  EXPECT_FALSE(fs::exists(pasta.Caminho() / "VERSOES_N/fiscald.exe"));
  EXPECT_EQ(pasta.Sobras(), std::vector<std::string>{});
}

// One case per step: the cycle is killed right after it, in a staging or in a swap.
TEST(InterruptionTest, AKillAfterAnyStepOfAStagingOrASwapIsFinishedByTheNextCycle) {
  for (const Operacao operacao : {Operacao::Preparo, Operacao::Troca}) {
    int passos = 0;
    for (int passoFatal = 1;; ++passoFatal) {
      PastaDeAtualizacao pasta;
      if (operacao == Operacao::Troca) pasta.PreparaCopiaNova();
      const std::optional<int> terminou = pasta.CicloEmFilho(operacao, passoFatal);
      if (terminou) {
        passos = *terminou;  // the step after the last one: the cycle ran to its end
        break;
      }
      ConfereInterrupcaoERetomada(pasta, (operacao == Operacao::Preparo ? "staging" : "swap") +
                                             std::string(", killed after step ") + std::to_string(passoFatal));
      if (HasFatalFailure() || passoFatal > 100) break;
    }
    // Every step of the work was tried: a staging writes, unpacks, moves and records; a swap
    // copies, keeps the backup, renames and records.
    EXPECT_GE(passos, operacao == Operacao::Preparo ? 6 : 10);
  }
}

// Kills at random moments of a whole cycle, between the steps too. ORIEL_INTERRUPCOES sets how
// many (scripts/crash-update.sh runs thousands); a few otherwise, from a fixed seed.
TEST(InterruptionTest, AKillAtARandomMomentOfACycleIsFinishedByTheNextCycle) {
  const char* pedidas = std::getenv("ORIEL_INTERRUPCOES");
  const int rodadas = pedidas ? std::atoi(pedidas) : 12;
  const char* semente = std::getenv("ORIEL_INTERRUPCOES_SEMENTE");
  std::mt19937 aleatorio(semente ? static_cast<unsigned>(std::atoi(semente)) : 20261218u);
  // How long a whole cycle takes here, so that the kills spread over it.
  std::chrono::microseconds duracao{0};
  {
    PastaDeAtualizacao pasta;
    const auto inicio = std::chrono::steady_clock::now();
    ASSERT_GE(pasta.CicloEmFilho(Operacao::CicloCompleto, 0).value_or(-1), 0);
    duracao = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - inicio);
  }
  int interrompidas = 0;
  for (int rodada = 0; rodada < rodadas && !HasFailure(); ++rodada) {
    PastaDeAtualizacao pasta;
    const auto atraso =
        std::chrono::microseconds(std::uniform_int_distribution<long long>(0, duracao.count())(aleatorio));
    interrompidas += pasta.CicloMortoApos(atraso);
    ConfereInterrupcaoERetomada(pasta, "round " + std::to_string(rodada) + ", killed " +
                                           std::to_string(atraso.count()) + " us after its start");
  }
  std::printf("%d of %d cycles were killed before their end\n", interrompidas, rodadas);
}

}  // namespace
