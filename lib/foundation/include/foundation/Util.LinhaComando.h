#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

// The conventions every program of the system keeps on its command line: "--help" (or "-h") and
// "--version" print their text on standard output and end the program with 0 before it starts
// anything; an argument the program cannot use prints why and the usage on standard error and
// ends it with kSaidaUsoIncorreto.

inline constexpr int kSaidaUsoIncorreto = 2;

// What a program says about itself on its command line.
struct TProgramaLinhaComando {
  std::string Nome;             // as the user types it: "Oriel", "fiscald.exe"
  std::string Uso;              // the usage lines, each ending with a newline
  std::string Ajuda;            // the whole text of --help; empty: the usage
  std::string VersaoPropria;    // a version text of the program's own, shown beside the project's
  bool ChavesComBarra = false;  // also "/?", "/help" and "/version", in any case, as Windows programs take them
};

enum class TPedidoPadrao { Nenhum, Ajuda, Versao };

// The first "--help", "-h" or "--version" among `pArgumentos` (without the program's name), and with
// `pChavesComBarra` the first "/?", "/help" or "/version" as well.
TPedidoPadrao PedidoPadrao(const std::vector<std::string>& pArgumentos, bool pChavesComBarra = false);

// True for "--help", "-h" and "--version", which every program answers the same way.
bool EhPedidoPadrao(const std::string& pArgumento);

// Answers a help or version request found in `pArgumentos` on `pSaida` and gives the exit code 0;
// none when there is no such request and the program goes on.
std::optional<int> AtendePedidoPadrao(const std::vector<std::string>& pArgumentos,
                                      const TProgramaLinhaComando& pPrograma, std::ostream& pSaida);

// "<Nome>: <motivo>" and the usage on `pErros`; gives kSaidaUsoIncorreto.
int RecusaLinhaComando(const TProgramaLinhaComando& pPrograma, const std::string& pMotivo, std::ostream& pErros);

// The version of the whole project, the same for every program and its package.
const char* VersaoProjeto();
