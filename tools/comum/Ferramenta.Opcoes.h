#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "foundation/Util.Exception.h"
#include "foundation/Util.LinhaComando.h"

// An option or setting that cannot be used; the message names it and says why.
class EOpcaoInvalida : public Exception {
 public:
  explicit EOpcaoInvalida(const std::string& message) : Exception("EOpcaoInvalida", message) {}
};

// A stand-in's command line: "--name value" or "--name=value" for each option that takes a value
// ("--help" and "--version" are answered before, see foundation/Util.LinhaComando.h).
struct TLinhaDeComando {
  std::map<std::string, std::string> Valores;  // option name ("--port") → value as given

  std::optional<std::string> Valor(const std::string& nome) const;
};

// Splits the arguments (without the program name); throws EOpcaoInvalida for an option not in
// `opcoesComValor` or one without its value.
TLinhaDeComando LeLinhaDeComando(const std::vector<std::string>& argumentos,
                                 const std::vector<std::string>& opcoesComValor);

// The integer of `texto` within [minimo, maximo]; otherwise EOpcaoInvalida naming `origem`.
int LeInteiroOpcao(const std::string& origem, const std::string& texto, int minimo, int maximo);

// Checks the value of a folder option: a mistyped folder must not quietly become a new, empty one.
void ExigePastaExistente(const std::string& opcao, const std::string& pasta);

constexpr int kPortaMaxima = 65535;

// Exit codes shared by the stand-ins, so a script tells the causes apart the same way for each.
constexpr int kSaidaFalha = 1;                           // an unexpected failure while serving
constexpr int kSaidaOpcaoInvalida = kSaidaUsoIncorreto;  // an option or setting that cannot be used
constexpr int kSaidaSemPorta = 3;                        // the port could not be opened; nothing was changed
