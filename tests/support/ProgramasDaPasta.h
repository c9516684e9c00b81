#pragma once

#include <filesystem>
#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>
#include "platform/Platform.Paths.h"

// Every running process with the executable it was started from. A zombie has no executable link,
// and another user's process hides it: neither is listed.
inline std::vector<std::pair<pid_t, std::filesystem::path>> ProgramasEmExecucao() {
  std::vector<std::pair<pid_t, std::filesystem::path>> programas;
  std::error_code erro;
  for (const auto& entrada : std::filesystem::directory_iterator("/proc", erro)) {
    const std::string pid = platform::Utf8FromPath(entrada.path().filename());
    if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
    std::error_code semAcesso;
    std::filesystem::path executavel = std::filesystem::read_symlink(entrada.path() / "exe", semAcesso);
    if (!semAcesso) programas.emplace_back(static_cast<pid_t>(std::stoi(pid)), std::move(executavel));
  }
  return programas;
}

// Running processes started from an executable of `pasta` (only those named `nome`, when given).
inline std::vector<pid_t> ProgramasDaPasta(const std::filesystem::path& pasta, const std::string& nome) {
  std::vector<pid_t> pids;
  for (const auto& [pid, executavel] : ProgramasEmExecucao())
    if (executavel.parent_path() == pasta && (nome.empty() || executavel.filename() == platform::PathFromUtf8(nome)))
      pids.push_back(pid);
  return pids;
}
