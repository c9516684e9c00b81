#pragma once

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <string_view>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include "EsperaAte.h"

extern char** environ;

// Where a child runs and where its output goes.
struct OpcoesProcessoFilho {
  std::filesystem::path PastaTrabalho;  // empty: the test's own
  std::filesystem::path ArquivoSaida;   // standard output to this file; empty: read through a pipe
  std::filesystem::path ArquivoErros;   // standard error to this file; empty: where standard output goes
  bool SemTela = false;                 // the display variables left out, as on a machine without a desktop
};

// A program of the test running as a child process, standard input from /dev/null. Every wait is
// bounded; a child still running when the object goes away is killed and reaped.
class ProcessoFilho {
 public:
  ProcessoFilho(const std::filesystem::path& executavel, const std::vector<std::string>& argumentos,
                const OpcoesProcessoFilho& opcoes = {}) {
    std::vector<std::string> textos{executavel.string()};
    textos.insert(textos.end(), argumentos.begin(), argumentos.end());
    std::vector<char*> argv;
    for (std::string& texto : textos) argv.push_back(texto.data());
    argv.push_back(nullptr);

    std::vector<char*> ambiente;
    for (char** variavel = environ; *variavel; ++variavel)
      if (!opcoes.SemTela || !DeTela(*variavel)) ambiente.push_back(*variavel);
    ambiente.push_back(nullptr);

    int tubo[2] = {-1, -1};
    if (opcoes.ArquivoSaida.empty() && pipe2(tubo, O_CLOEXEC) != 0) return;

    // The files are opened before the change of folder, so relative names mean the test's folder.
    posix_spawn_file_actions_t acoes;
    posix_spawn_file_actions_init(&acoes);
    posix_spawn_file_actions_addopen(&acoes, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    if (opcoes.ArquivoSaida.empty())
      posix_spawn_file_actions_adddup2(&acoes, tubo[1], STDOUT_FILENO);
    else
      posix_spawn_file_actions_addopen(&acoes, STDOUT_FILENO, opcoes.ArquivoSaida.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                       0600);
    if (opcoes.ArquivoErros.empty())
      posix_spawn_file_actions_adddup2(&acoes, STDOUT_FILENO, STDERR_FILENO);
    else
      posix_spawn_file_actions_addopen(&acoes, STDERR_FILENO, opcoes.ArquivoErros.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                       0600);
    if (!opcoes.PastaTrabalho.empty()) posix_spawn_file_actions_addchdir_np(&acoes, opcoes.PastaTrabalho.c_str());
    // Nothing else of the test's crosses over: a child the test fails to end must not keep a file,
    // socket or lock of the test open.
    posix_spawn_file_actions_addclosefrom_np(&acoes, STDERR_FILENO + 1);
    if (posix_spawn(&pid_, argv[0], &acoes, nullptr, argv.data(), ambiente.data()) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&acoes);

    if (tubo[1] >= 0) close(tubo[1]);
    saida_ = tubo[0];
    if (pid_ > 0) pidfd_ = static_cast<int>(syscall(SYS_pidfd_open, pid_, 0));  // readable once the child ends
  }

  ~ProcessoFilho() {
    if (pid_ > 0 && !codigoSaida_) {
      kill(pid_, SIGKILL);
      if (!EsperaTermino(std::chrono::seconds(10))) waitpid(pid_, nullptr, 0);
    }
    if (saida_ >= 0) close(saida_);
    if (pidfd_ >= 0) close(pidfd_);
  }

  ProcessoFilho(const ProcessoFilho&) = delete;
  ProcessoFilho& operator=(const ProcessoFilho&) = delete;

  bool Iniciou() const { return pid_ > 0 && pidfd_ >= 0; }
  pid_t Pid() const { return pid_; }

  // The rest of the first line of standard output that starts with `prefixo`, or none when no
  // such line comes within `limite` or the output closes first. Earlier lines are dropped.
  std::optional<std::string> EsperaLinha(const std::string& prefixo, std::chrono::milliseconds limite) {
    const auto prazo = std::chrono::steady_clock::now() + limite;
    for (;;) {
      if (const auto fim = lido_.find('\n'); fim != std::string::npos) {
        const std::string linha = lido_.substr(0, fim);
        lido_.erase(0, fim + 1);
        if (linha.starts_with(prefixo)) return linha.substr(prefixo.size());
        continue;
      }
      if (!LeSaida(prazo)) return std::nullopt;
    }
  }

  // Everything written to standard output and not yet taken, until it closes (or `limite` passes).
  std::string SaidaCompleta(std::chrono::milliseconds limite = std::chrono::seconds(20)) {
    const auto prazo = std::chrono::steady_clock::now() + limite;
    while (LeSaida(prazo)) {}
    return std::exchange(lido_, {});
  }

  // The exit code once the child has ended within `limite` (-signal when a signal ended it), or none.
  std::optional<int> EsperaTermino(std::chrono::milliseconds limite) {
    if (codigoSaida_ || pidfd_ < 0) return codigoSaida_;
    pollfd espera{pidfd_, POLLIN, 0};
    int pronto;
    do {
      pronto = poll(&espera, 1, static_cast<int>(limite.count()));
    } while (pronto < 0 && errno == EINTR);
    if (pronto <= 0) return std::nullopt;
    int estado = 0;
    if (waitpid(pid_, &estado, 0) != pid_) return std::nullopt;
    codigoSaida_ = WIFEXITED(estado) ? WEXITSTATUS(estado) : -WTERMSIG(estado);
    return codigoSaida_;
  }

  bool Rodando() { return Iniciou() && !EsperaTermino(std::chrono::milliseconds(0)); }

  void EnviaSinal(int sinal) const {
    if (pid_ > 0 && !codigoSaida_) kill(pid_, sinal);
  }

 private:
  static bool DeTela(std::string_view variavel) {
    for (std::string_view nome : {"DISPLAY=", "WAYLAND_DISPLAY=", "QT_QPA_PLATFORM="})
      if (variavel.starts_with(nome)) return true;
    return false;
  }

  // Appends one block of standard output to what was read; false once it is closed, not a pipe,
  // or `prazo` has passed.
  bool LeSaida(std::chrono::steady_clock::time_point prazo) {
    if (saida_ < 0) return false;
    for (;;) {
      const auto restante =
          std::chrono::duration_cast<std::chrono::milliseconds>(prazo - std::chrono::steady_clock::now());
      if (restante.count() <= 0) return false;
      pollfd espera{saida_, POLLIN, 0};
      const int pronto = poll(&espera, 1, static_cast<int>(restante.count()));
      if (pronto < 0 && errno != EINTR) return false;
      if (pronto <= 0) continue;
      char bloco[4096];
      const ssize_t n = read(saida_, bloco, sizeof bloco);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      lido_.append(bloco, static_cast<std::size_t>(n));
      return true;
    }
  }

  pid_t pid_ = -1;
  int saida_ = -1;
  int pidfd_ = -1;
  std::string lido_;
  std::optional<int> codigoSaida_;
};
