#pragma once

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "PortaLivre.h"
#include "ProcessoFilho.h"
#include "ProgramasDaPasta.h"
#include "TempDir.h"
#include "platform/Platform.Paths.h"

inline std::string TextoAleatorio(std::size_t tamanho) {
  static constexpr std::string_view alfabeto = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::random_device semente;
  std::mt19937 gerador(semente());
  std::uniform_int_distribution<std::size_t> indice(0, alfabeto.size() - 1);
  std::string texto;
  for (std::size_t i = 0; i < tamanho; ++i) texto += alfabeto[indice(gerador)];
  return texto;
}

// A deployment folder as an installer leaves it: Oriel and the stand-in issuer copied side by
// side, fresh credentials, Oriel's settings with the log on, the issuer on a port of this run.
// Programs still running from the folder when it goes away are killed.
class PastaOriel {
 public:
  PastaOriel() : porta_(PortaLivre()) {
    EncerraSobrasDeTestesInterrompidos();
    std::filesystem::copy_file(ORIEL_EXE, Oriel());
    std::filesystem::copy_file(FISCALD_EXE, pasta_ / "fiscald.exe");
    WriteWholeFile(pasta_ / "Implantacao.ini",
                   "[API]\nCLIENTE=e2e-" + TextoAleatorio(10) + "\nSEGREDO=" + TextoAleatorio(24) + "\nUSUARIO=op" +
                       TextoAleatorio(6) + "\nSENHA=" + TextoAleatorio(12) +
                       "\n\n[MONITOR]\nARQUIVO_FINALIZA_EMISSOR=" + platform::Utf8FromPath(PedidoDeParada()) + "\n");
    std::filesystem::permissions(pasta_ / "Implantacao.ini",
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    WriteWholeFile(pasta_ / "Oriel.ini",
                   "[CONFIG]\nENDERECOAPI=http://127.0.0.1:" + std::to_string(porta_) + "/nfceapi\nGERARLOG=1\n");
    WriteWholeFile(pasta_ / "fiscald.ini", "[SERVIDOR]\nPORTA=" + std::to_string(porta_) + "\n");
  }

  ~PastaOriel() { MataProgramasDaPasta(); }

  PastaOriel(const PastaOriel&) = delete;
  PastaOriel& operator=(const PastaOriel&) = delete;

  std::filesystem::path operator/(const std::string& nome) const { return pasta_ / nome; }
  const std::filesystem::path& Pasta() const { return pasta_.path(); }
  std::filesystem::path Oriel() const { return pasta_ / "Oriel"; }
  std::filesystem::path PedidoDeParada() const { return pasta_ / "finalizaemissor.txt"; }

  // A program run from the folder, as on a machine without a desktop, its standard output and
  // error in "saida.txt".
  OpcoesProcessoFilho ComoSemTela() const {
    OpcoesProcessoFilho opcoes;
    opcoes.PastaTrabalho = pasta_.path();
    opcoes.ArquivoSaida = pasta_ / "saida.txt";
    opcoes.SemTela = true;
    return opcoes;
  }

  // Everything Oriel wrote to its daily log files so far, day after day (the issuer's log left out).
  std::string LogOriel() const {
    std::vector<std::filesystem::path> arquivos;
    std::error_code erro;
    for (const auto& arquivo : std::filesystem::directory_iterator(pasta_ / "log", erro))
      if (platform::Utf8FromPath(arquivo.path().filename()).find("Oriel") != std::string::npos)
        arquivos.push_back(arquivo.path());
    std::sort(arquivos.begin(), arquivos.end());  // the names end in the day, yyyymmdd
    std::string texto;
    for (const auto& arquivo : arquivos) texto += ReadWholeFile(arquivo);
    return texto;
  }

  // Processes whose executable is the folder's issuer.
  int EmissoresRodando() const { return static_cast<int>(ProgramasDaPasta("fiscald.exe").size()); }

  void MataProgramasDaPasta() const {
    for (pid_t pid : ProgramasDaPasta("")) kill(pid, SIGKILL);
  }

 private:
  // A test ended by its time limit runs no destructor: its Oriel, left running, would make every
  // later Oriel end at once as a second copy. A test in a process namespace of its own sees no
  // other test's programs, and tests without one never run side by side (they share a lock), so
  // an Oriel of a test folder that is not this test's child is such a leftover; it goes with the
  // programs of its folder.
  static void EncerraSobrasDeTestesInterrompidos() {
    for (const auto& [pid, executavel] : ProgramasEmExecucao()) {
      const std::filesystem::path pasta = executavel.parent_path();
      if (executavel.filename() != "Oriel" || pasta.parent_path() != std::filesystem::temp_directory_path() ||
          !platform::Utf8FromPath(pasta.filename()).starts_with("oriel-test-") || ProcessoPai(pid) == getpid())
        continue;
      for (pid_t sobra : ::ProgramasDaPasta(pasta, "")) kill(sobra, SIGKILL);
    }
  }

  // From /proc/PID/stat: "pid (name) state ppid ...", the name possibly holding spaces or ")".
  static pid_t ProcessoPai(pid_t pid) {
    const std::string estado = ReadWholeFile(platform::PathFromUtf8("/proc/" + std::to_string(pid) + "/stat"));
    const auto fimDoNome = estado.rfind(')');
    if (fimDoNome == std::string::npos) return 0;
    std::istringstream campos(estado.substr(fimDoNome + 1));
    char situacao = 0;
    pid_t pai = 0;
    campos >> situacao >> pai;
    return pai;
  }

  std::vector<pid_t> ProgramasDaPasta(const std::string& nome) const { return ::ProgramasDaPasta(pasta_.path(), nome); }

  TempDir pasta_;
  int porta_;
};
