#pragma once

#include <filesystem>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class TLogArquivo;

// Oriel's version text: v, a dot, the code, and the build's tag in parentheses.
inline constexpr const char* kVersaoOriel = "v.29.07ea0 (ox)";
inline constexpr std::uint8_t kModuloOriel = 15;
inline constexpr const char* kMarcadorReinicioEmissor = "force_restart_fiscald.exe";
inline constexpr const char* kArgumentoAtualizacao = "Update";

// What the start-up looks at: Oriel's own executable and the running processes.
struct TAmbienteInicializacao {
  std::filesystem::path ExecutavelOriel;
  std::function<int(std::string_view)> ContaProcessos;
  TLogArquivo* Log = nullptr;
};

// The steps before any window: refuses a second copy (unless the first argument is exactly
// "Update"), removes a leftover restart marker of the issuer and sets the version text and the
// module number. `pArgumentos` are the command-line arguments after the program's name. False
// when this copy must end at once (the program then exits with code 0 all the same).
bool InicializaOriel(const std::vector<std::string>& pArgumentos, const TAmbienteInicializacao& pAmbiente);

// True when this copy was started by an update of Oriel: the first argument is exactly "Update".
bool IniciadaPelaAtualizacao(const std::vector<std::string>& pArgumentos);
// True for the update run of the service: the first argument is exactly "--atualizar".
bool PedeCicloUnico(const std::vector<std::string>& pArgumentos);

// One ALERTA line when others than the owner may change Oriel's folder `pPasta` or an executable
// in it: whoever may would run their own program as every account that starts one from there.
void AvisaSePastaAlteravel(const std::filesystem::path& pPasta, TLogArquivo& pLog);
