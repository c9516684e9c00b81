#pragma once

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <spawn.h>
#include <string>
#include <string_view>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

// Polls `condicao` every 50 ms until it holds or `limite` passes; true when it held.
template <class Condicao>
bool EsperaAte(Condicao&& condicao, std::chrono::milliseconds limite) {
  const auto prazo = std::chrono::steady_clock::now() + limite;
  for (;;) {
    if (condicao()) return true;
    if (std::chrono::steady_clock::now() >= prazo) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

// A program of the test running as a child, without any display, standard output and error in
// one file. A child still running when the object goes away is killed and reaped.
class ProcessoFilho {
 public:
  ProcessoFilho(const std::filesystem::path& executavel, const std::vector<std::string>& argumentos,
                const std::filesystem::path& pasta, const std::filesystem::path& arquivoSaida) {
    std::vector<std::string> textos{executavel.string()};
    textos.insert(textos.end(), argumentos.begin(), argumentos.end());
    std::vector<char*> argv;
    for (std::string& texto : textos) argv.push_back(texto.data());
    argv.push_back(nullptr);

    std::vector<char*> ambiente;
    for (char** variavel = environ; *variavel; ++variavel)
      if (!SemTela(*variavel)) ambiente.push_back(*variavel);
    ambiente.push_back(nullptr);

    posix_spawn_file_actions_t acoes;
    posix_spawn_file_actions_init(&acoes);
    posix_spawn_file_actions_addchdir_np(&acoes, pasta.c_str());
    posix_spawn_file_actions_addopen(&acoes, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&acoes, STDOUT_FILENO, arquivoSaida.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&acoes, STDOUT_FILENO, STDERR_FILENO);
    if (posix_spawn(&pid_, argv[0], &acoes, nullptr, argv.data(), ambiente.data()) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&acoes);
  }

  ~ProcessoFilho() {
    if (pid_ > 0 && !codigoSaida_) {
      kill(pid_, SIGKILL);
      EsperaTermino(std::chrono::seconds(10));
    }
  }

  ProcessoFilho(const ProcessoFilho&) = delete;
  ProcessoFilho& operator=(const ProcessoFilho&) = delete;

  bool Iniciou() const { return pid_ > 0; }
  pid_t Pid() const { return pid_; }

  // The exit code once the child has ended within `limite`; none while it still runs.
  std::optional<int> EsperaTermino(std::chrono::milliseconds limite) {
    EsperaAte([this] { return Terminou(); }, limite);
    return codigoSaida_;
  }

  bool Terminou() {
    if (codigoSaida_) return true;
    int estado = 0;
    if (pid_ <= 0 || waitpid(pid_, &estado, WNOHANG) != pid_) return false;
    codigoSaida_ = WIFEXITED(estado) ? WEXITSTATUS(estado) : 128 + WTERMSIG(estado);
    return true;
  }

  void Sinaliza(int sinal) const {
    if (pid_ > 0 && !codigoSaida_) kill(pid_, sinal);
  }

 private:
  // The display variables are left out, so the programs run as on a machine without a desktop.
  static bool SemTela(std::string_view variavel) {
    for (std::string_view nome : {"DISPLAY=", "WAYLAND_DISPLAY=", "QT_QPA_PLATFORM="})
      if (variavel.substr(0, nome.size()) == nome) return true;
    return false;
  }

  pid_t pid_ = -1;
  std::optional<int> codigoSaida_;
};
