#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "Ferramenta.Opcoes.h"

// How one run of the stand-in issuer is set up: built-in defaults, then "fiscald.ini" in its
// folder, then the command line, each overriding the one before.
struct TOpcoesFiscald {
  int Porta = 8080;  // 0: any free port, announced on standard output
  std::string CaminhoBase = "/nfceapi";
  std::filesystem::path Pasta;  // Implantacao.ini, fiscald.ini, the state file and the log
  int ValidadeTokenSegundos = 3600;
};

// The command line as given; absent values leave the settings file or the default in force.
struct TArgumentosFiscald {
  std::optional<std::string> Porta;
  std::optional<std::string> CaminhoBase;
  std::optional<std::string> Pasta;
  std::optional<std::string> ValidadeToken;
};

constexpr const char* kArquivoConfiguracaoFiscald = "fiscald.ini";
constexpr const char* kSecaoServidor = "SERVIDOR";

// Splits the arguments (without the program name); throws EOpcaoInvalida for an unknown option,
// a missing value or a folder that does not exist.
TArgumentosFiscald LeArgumentos(const std::vector<std::string>& argumentos);

// The folder of the files: the one given, or `pastaPadrao`.
std::filesystem::path PastaDosArquivos(const TArgumentosFiscald& argumentos, const std::filesystem::path& pastaPadrao);

// Defaults, then the settings file of the folder, then the arguments; throws EOpcaoInvalida for
// a value that cannot be used.
TOpcoesFiscald MontaOpcoes(const TArgumentosFiscald& argumentos, const std::filesystem::path& pastaPadrao);

// "/nfceapi", "nfceapi/" and "/nfceapi/" all give "/nfceapi"; "" and "/" give "" (the root).
std::string NormalizaCaminhoBase(const std::string& caminho);
