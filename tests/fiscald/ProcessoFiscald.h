#pragma once

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <poll.h>
#include <string>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

// The built fiscald.exe running as a child process: standard output read through a pipe,
// standard error kept in a file. Every wait is bounded; a child still running when the object
// goes away is killed and reaped.
class ProcessoFiscald {
 public:
  ProcessoFiscald(const std::filesystem::path& executavel, const std::vector<std::string>& argumentos,
                  const std::filesystem::path& arquivoErros) {
    // Everything the child needs is made before the fork: between fork and exec only
    // async-signal-safe calls are allowed (the test process has other threads).
    std::vector<std::string> textos{executavel.string()};
    textos.insert(textos.end(), argumentos.begin(), argumentos.end());
    std::vector<char*> argv;
    for (std::string& texto : textos) argv.push_back(texto.data());
    argv.push_back(nullptr);
    const std::string caminhoErros = arquivoErros.string();
    int tubo[2];
    if (pipe2(tubo, O_CLOEXEC) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      dup2(tubo[1], STDOUT_FILENO);
      const int erros = open(caminhoErros.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      if (erros >= 0) dup2(erros, STDERR_FILENO);
      execv(argv[0], argv.data());
      _exit(127);
    }
    close(tubo[1]);
    saida_ = tubo[0];
    if (pid_ > 0) pidfd_ = static_cast<int>(syscall(SYS_pidfd_open, pid_, 0));  // readable once the child ends
  }

  ~ProcessoFiscald() {
    if (pid_ > 0 && !codigoSaida_) {
      kill(pid_, SIGKILL);
      EsperaTermino(std::chrono::seconds(10));
    }
    if (saida_ >= 0) close(saida_);
    if (pidfd_ >= 0) close(pidfd_);
  }

  ProcessoFiscald(const ProcessoFiscald&) = delete;
  ProcessoFiscald& operator=(const ProcessoFiscald&) = delete;

  bool Iniciou() const { return pid_ > 0 && pidfd_ >= 0; }

  // The port of the line "listening on 127.0.0.1:PORT", or none when the line does not come in
  // time or the output closes first.
  std::optional<int> EsperaPorta(std::chrono::milliseconds limite = std::chrono::seconds(20)) {
    const std::string prefixo = "listening on 127.0.0.1:";
    const auto prazo = std::chrono::steady_clock::now() + limite;
    for (;;) {
      if (const auto fim = lido_.find('\n'); fim != std::string::npos) {
        const std::string linha = lido_.substr(0, fim);
        lido_.erase(0, fim + 1);
        if (linha.rfind(prefixo, 0) == 0) return std::stoi(linha.substr(prefixo.size()));
        continue;
      }
      const auto restante = std::chrono::duration_cast<std::chrono::milliseconds>(prazo - std::chrono::steady_clock::now());
      if (restante.count() <= 0) return std::nullopt;
      pollfd espera{saida_, POLLIN, 0};
      if (poll(&espera, 1, static_cast<int>(restante.count())) <= 0) continue;
      char bloco[256];
      const ssize_t n = read(saida_, bloco, sizeof bloco);
      if (n <= 0) return std::nullopt;
      lido_.append(bloco, static_cast<std::size_t>(n));
    }
  }

  // Everything written to standard output until it closes (or the limit passes).
  std::string SaidaCompleta(std::chrono::milliseconds limite = std::chrono::seconds(20)) {
    const auto prazo = std::chrono::steady_clock::now() + limite;
    for (;;) {
      const auto restante = std::chrono::duration_cast<std::chrono::milliseconds>(prazo - std::chrono::steady_clock::now());
      if (restante.count() <= 0) break;
      pollfd espera{saida_, POLLIN, 0};
      if (poll(&espera, 1, static_cast<int>(restante.count())) <= 0) continue;
      char bloco[4096];
      const ssize_t n = read(saida_, bloco, sizeof bloco);
      if (n <= 0) break;
      lido_.append(bloco, static_cast<std::size_t>(n));
    }
    return std::exchange(lido_, {});
  }

  // The exit code once the process has ended within the limit (-signal when killed), or none.
  std::optional<int> EsperaTermino(std::chrono::milliseconds limite) {
    if (codigoSaida_) return codigoSaida_;
    pollfd espera{pidfd_, POLLIN, 0};
    int pronto;
    do {
      pronto = poll(&espera, 1, static_cast<int>(limite.count()));
    } while (pronto < 0 && errno == EINTR);
    if (pronto <= 0) return std::nullopt;
    int status = 0;
    if (waitpid(pid_, &status, 0) != pid_) return std::nullopt;
    codigoSaida_ = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
    return codigoSaida_;
  }

  void EnviaSinal(int sinal) {
    if (pid_ > 0 && !codigoSaida_) kill(pid_, sinal);
  }

  bool Rodando() {
    if (codigoSaida_) return false;
    pollfd espera{pidfd_, POLLIN, 0};
    return poll(&espera, 1, 0) == 0;
  }

 private:
  pid_t pid_ = -1;
  int saida_ = -1;
  int pidfd_ = -1;
  std::string lido_;
  std::optional<int> codigoSaida_;
};
