#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// Where a child runs and where its output goes.
struct OpcoesProcessoFilho {
  std::filesystem::path PastaTrabalho;  // empty: the test's own
  std::filesystem::path ArquivoSaida;   // standard output to this file; empty: read through a pipe
  std::filesystem::path ArquivoErros;   // standard error to this file; empty: where standard output goes
  bool SemTela = false;                 // the display variables left out, as on a machine without a desktop
};

// A program of the test running as a child process, standard input empty. Every wait is bounded;
// a child still running when the object goes away is killed and collected. Nothing else of the
// test's crosses over: a child the test fails to end must not keep a file, socket or lock of the
// test open.
class ProcessoFilho {
 public:
  ProcessoFilho(const std::filesystem::path& executavel, const std::vector<std::string>& argumentos,
                const OpcoesProcessoFilho& opcoes = {});
  ~ProcessoFilho();

  ProcessoFilho(const ProcessoFilho&) = delete;
  ProcessoFilho& operator=(const ProcessoFilho&) = delete;

  bool Iniciou() const { return pid_ > 0 && processo_ != kNenhum; }
  std::int64_t Pid() const { return pid_; }

  // The rest of the first line of standard output that starts with `prefixo`, or none when no
  // such line comes within `limite` or the output closes first. Earlier lines are dropped; a line
  // may end in "\r\n" or "\n".
  std::optional<std::string> EsperaLinha(const std::string& prefixo, std::chrono::milliseconds limite);

  // Everything written to standard output and not yet taken, until it closes (or `limite` passes).
  std::string SaidaCompleta(std::chrono::milliseconds limite = std::chrono::seconds(20));

  // The exit code once the child has ended within `limite` (-signal when a signal ended it), or none.
  std::optional<int> EsperaTermino(std::chrono::milliseconds limite);

  bool Rodando() { return Iniciou() && !EsperaTermino(std::chrono::milliseconds(0)); }

#ifndef _WIN32
  // Windows has no signals; there a test ends its child by letting the object go.
  void EnviaSinal(int sinal) const;
#endif

 private:
  static constexpr std::intptr_t kNenhum = -1;

  // Appends one block of standard output to what was read; false once it is closed, not a pipe,
  // or `prazo` has passed.
  bool LeSaida(std::chrono::steady_clock::time_point prazo);

  std::int64_t pid_ = -1;
  std::intptr_t processo_ = kNenhum;  // what the end of the child is waited on with
  std::intptr_t saida_ = kNenhum;     // the read end of its standard output, when a pipe
  std::string lido_;
  std::optional<int> codigoSaida_;
};
