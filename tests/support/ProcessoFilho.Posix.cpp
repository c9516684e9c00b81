/*
 * Starts a child process with posix_spawn, reads its output through a pipe and waits for its end
 * through a pidfd. The constructor sets pid_ only when the start succeeds. EsperaTermino reaps the
 * child and keeps its code; from then on EnviaSinal and the destructor send no signal, since the
 * system may have given the pid to another process.
 */
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <string_view>

#include "ProcessoFilho.h"
#include "platform/Platform.Paths.h"

extern char** environ;

namespace {

bool DeTela(std::string_view variavel) {
  // The "=" makes the whole name count: "DISPLAY=:0" matches, "DISPLAYS=1" does not.
  for (std::string_view nome : {"DISPLAY=", "WAYLAND_DISPLAY=", "QT_QPA_PLATFORM="})
    if (variavel.starts_with(nome)) return true;
  return false;
}

}  // namespace

ProcessoFilho::ProcessoFilho(const std::filesystem::path& executavel, const std::vector<std::string>& argumentos,
                             const OpcoesProcessoFilho& opcoes) {
  std::vector<std::string> textos{platform::Utf8FromPath(executavel)};
  textos.insert(textos.end(), argumentos.begin(), argumentos.end());
  std::vector<char*> argv;
  // argv points into the strings of textos, which must stay unchanged until the spawn.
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
  // The actions run in the order added, so standard output must already be in place when standard
  // error is made a copy of it.
  if (opcoes.ArquivoErros.empty())
    posix_spawn_file_actions_adddup2(&acoes, STDOUT_FILENO, STDERR_FILENO);
  else
    posix_spawn_file_actions_addopen(&acoes, STDERR_FILENO, opcoes.ArquivoErros.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
  if (!opcoes.PastaTrabalho.empty()) posix_spawn_file_actions_addchdir_np(&acoes, opcoes.PastaTrabalho.c_str());
  // Comes after the dup2 of the pipe, whose original descriptor it closes in the child along with
  // everything else above standard error.
  posix_spawn_file_actions_addclosefrom_np(&acoes, STDERR_FILENO + 1);
  pid_t pid = -1;
  if (posix_spawn(&pid, argv[0], &acoes, nullptr, argv.data(), ambiente.data()) == 0) pid_ = pid;
  posix_spawn_file_actions_destroy(&acoes);

  // While the test held this write end open, reading would never reach the end of the output.
  if (tubo[1] >= 0) close(tubo[1]);
  saida_ = tubo[0];
  if (pid_ > 0) {
    const int pidfd = static_cast<int>(syscall(SYS_pidfd_open, pid_, 0));  // readable once the child ends
    if (pidfd >= 0) processo_ = pidfd;
  }
}

ProcessoFilho::~ProcessoFilho() {
  if (pid_ > 0 && !codigoSaida_) {
    kill(static_cast<pid_t>(pid_), SIGKILL);
    // Without a pidfd EsperaTermino returns at once with nothing, and the blocking waitpid then
    // reaps the killed child.
    if (!EsperaTermino(std::chrono::seconds(10))) waitpid(static_cast<pid_t>(pid_), nullptr, 0);
  }
  if (saida_ != kNenhum) close(static_cast<int>(saida_));
  if (processo_ != kNenhum) close(static_cast<int>(processo_));
}

std::optional<int> ProcessoFilho::EsperaTermino(std::chrono::milliseconds limite) {
  if (codigoSaida_ || processo_ == kNenhum) return codigoSaida_;
  pollfd espera{static_cast<int>(processo_), POLLIN, 0};
  int pronto;
  do {
    pronto = poll(&espera, 1, static_cast<int>(limite.count()));
  } while (pronto < 0 && errno == EINTR);
  if (pronto <= 0) return std::nullopt;
  int estado = 0;
  if (waitpid(static_cast<pid_t>(pid_), &estado, 0) != pid_) return std::nullopt;
  // An exit code is kept as it is and a signal as its negative: exit(3) gives 3, SIGKILL gives -9.
  codigoSaida_ = WIFEXITED(estado) ? WEXITSTATUS(estado) : -WTERMSIG(estado);
  return codigoSaida_;
}

void ProcessoFilho::EnviaSinal(int sinal) const {
  if (pid_ > 0 && !codigoSaida_) kill(static_cast<pid_t>(pid_), sinal);
}

// True means new bytes were added to lido_; false means the deadline passed, the output ended or
// reading failed.
bool ProcessoFilho::LeSaida(std::chrono::steady_clock::time_point prazo) {
  if (saida_ == kNenhum) return false;
  for (;;) {
    const auto restante =
        std::chrono::duration_cast<std::chrono::milliseconds>(prazo - std::chrono::steady_clock::now());
    if (restante.count() <= 0) return false;
    pollfd espera{static_cast<int>(saida_), POLLIN, 0};
    const int pronto = poll(&espera, 1, static_cast<int>(restante.count()));
    if (pronto < 0 && errno != EINTR) return false;
    // A timeout or an interrupted poll goes back to work out the time left, so interruptions don't
    // extend the deadline.
    if (pronto <= 0) continue;
    char bloco[4096];
    const ssize_t n = read(static_cast<int>(saida_), bloco, sizeof bloco);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    lido_.append(bloco, static_cast<std::size_t>(n));
    return true;
  }
}
