/*
 * Finds, starts and ends processes and brings their windows forward, on top of the platform layer.
 * Lookups by name or PID work on a snapshot of the process list, so a process may start or end
 * between the snapshot and its use. Starting a program splits the command line into words here,
 * resolves the first one to a program and passes the rest as arguments.
 */
#include "foundation/Util.Funcoes.Processos.h"

#include <vector>

#include "platform/Platform.Ascii.h"
#include "platform/Platform.ProcessControl.h"
#include "platform/Platform.Processes.h"
#include "platform/Platform.Shell.h"
#include "platform/Platform.Desktop.h"

namespace {

// Words of a command line: blanks separate them, double quotes keep blanks inside one, and a
// backslash before a double quote makes it a plain character.
std::vector<std::string> PalavrasDaLinha(const std::string& pLinha) {
  std::vector<std::string> palavras;
  std::string palavra;
  // temPalavra is kept apart from the text so that an empty pair of quotes still produces an empty
  // word. The line "a b" c\"d gives two words: a b, and c"d.
  bool temPalavra = false, entreAspas = false;
  for (std::size_t i = 0; i < pLinha.size(); ++i) {
    const char c = pLinha[i];
    if (c == '\\' && i + 1 < pLinha.size() && pLinha[i + 1] == '"') {
      palavra += '"';
      temPalavra = true;
      ++i;
    } else if (c == '"') {
      entreAspas = !entreAspas;
      temPalavra = true;
    } else if ((c == ' ' || c == '\t') && !entreAspas) {
      if (temPalavra) palavras.push_back(std::move(palavra));
      // A moved-from string has an unspecified value, so it is cleared before the next word.
      palavra.clear();
      temPalavra = false;
    } else {
      palavra += c;
      temPalavra = true;
    }
  }
  if (temPalavra) palavras.push_back(std::move(palavra));
  return palavras;
}

// Without a slash rfind returns npos, and adding 1 wraps to 0, which keeps the whole text.
std::string NomeDoArquivo(const std::string& pCaminho) { return pCaminho.substr(pCaminho.rfind('/') + 1); }

}  // namespace

int TFuncoesProcessos::QuantidaProcessoRodando(std::string_view pNome) const {
  return platform::CountProcessesNamed(pNome);
}

int TFuncoesProcessos::QuantidaProcessoRodando(std::string_view pNome, const platform::TrustedUsers& pDonos) const {
  return platform::CountProcessesNamed(pNome, pDonos);
}

bool TFuncoesProcessos::ProcessoExiste(std::string_view pExeName, int pIDProcesso) const {
  if (pIDProcesso < 0 || pExeName.empty()) return false;
  const auto processos = platform::TakeProcessSnapshot();
  if (!processos) return false;
  for (const platform::ProcessEntry& processo : *processos) {
    if (processo.pid != pIDProcesso) continue;
    const std::string caminho = platform::ProcessExecutablePath(processo.pid);
    // The name from the executable path is preferred, with the snapshot's own name as the
    // fallback. The comparison ignores case and accepts a part of the name, so "app" matches
    // "myapp".
    const std::string nome = caminho.empty() ? processo.name : NomeDoArquivo(caminho);
    return platform::AsciiUpper(nome).find(platform::AsciiUpper(pExeName)) != std::string::npos;
  }
  return false;
}

std::string TFuncoesProcessos::RetornaNomeProcessoDoPID(int pProcessID) const {
  // The result is the path of the executable rather than its bare name.
  return platform::ProcessExecutablePath(pProcessID);
}

std::string TFuncoesProcessos::RetornaNomeProcessoDoPID(unsigned int pProcessID) const {
  return platform::ProcessExecutablePath(pProcessID);
}

std::string TFuncoesProcessos::RetornaNomeProcessoDoProcessInformation(
    const TProcessInformation& pProcessInformation) const {
  return platform::ProcessExecutablePath(pProcessInformation.ProcessId);
}

// Returns the new PID, or 0 when the line is blank, the program is not found or the start fails.
std::uint32_t TFuncoesProcessos::CriaProcesso(const std::string& pCommand) const {
  std::vector<std::string> palavras = PalavrasDaLinha(pCommand);
  if (palavras.empty()) return 0;
  const std::string programa = platform::FindProgram(palavras.front());
  if (programa.empty()) return 0;
  // The program is passed separately, so its word must not appear again among the arguments.
  palavras.erase(palavras.begin());
  const platform::StartResult inicio = platform::StartProgramDetached(programa, palavras);
  return inicio.started ? static_cast<std::uint32_t>(inicio.pid) : 0;
}

void TFuncoesProcessos::FinalizarProcessoPeloNome(std::string_view pNomeProcesso) const {
  const auto processos = platform::TakeProcessSnapshot();
  if (!processos) return;
  // Here the whole name must match, apart from case. Each match takes its process tree with it, so
  // a later entry in the snapshot may already have ended.
  for (const platform::ProcessEntry& processo : *processos)
    if (platform::AsciiEqualsIgnoreCase(processo.name, pNomeProcesso)) platform::KillProcessTree(processo.pid);
}

void TFuncoesProcessos::FinalizarProcessoPeloPID(int pProcessID) const { platform::KillProcessTree(pProcessID); }

TWindowHandle TFuncoesProcessos::GetHWNDFromPID(std::uint32_t pId) const { return platform::TopWindowOfProcess(pId); }

void TFuncoesProcessos::SetaFocoProcessoExterno(TWindowHandle pHandle) const {
  platform::RestoreAndActivateWindow(pHandle);
}
