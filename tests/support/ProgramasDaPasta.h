#pragma once

#include <filesystem>
#include <string>
#include <sys/types.h>
#include <vector>

// Running processes started from an executable of `pasta` (only those named `nome`, when given).
// A zombie has no executable link, so it is not counted.
inline std::vector<pid_t> ProgramasDaPasta(const std::filesystem::path& pasta, const std::string& nome) {
  std::vector<pid_t> pids;
  std::error_code erro;
  for (const auto& entrada : std::filesystem::directory_iterator("/proc", erro)) {
    const std::string pid = entrada.path().filename().string();
    if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
    std::error_code semAcesso;
    const std::filesystem::path executavel = std::filesystem::read_symlink(entrada.path() / "exe", semAcesso);
    if (semAcesso || executavel.parent_path() != pasta) continue;
    if (!nome.empty() && executavel.filename() != nome) continue;
    pids.push_back(static_cast<pid_t>(std::stoi(pid)));
  }
  return pids;
}
