#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "data/Util.Conexao.h"

struct TProgramaLinhaComando;

// The name, usage and help text of ConfiguraBanco.
const TProgramaLinhaComando& ProgramaConfiguraBanco();

// Arguments that are no command: the reason and the usage on `pErros`, and the exit code 2; none
// when they are one. Checked before the connection is built, which starts the log.
std::optional<int> RecusaUsoConfiguraBanco(const std::vector<std::string>& pArgumentos, std::ostream& pErros);

// The commands of ConfiguraBanco; `pArgumentos` without the program name. Secrets are read from
// `pEntrada` (never from the command line, where other users of the machine could see them).
// Returns the exit code: 0 done, 1 failed, 2 wrong use.
int ExecutaConfiguraBanco(const std::vector<std::string>& pArgumentos, std::istream& pEntrada, std::ostream& pSaida,
                          std::ostream& pErros, TConexao& pConexao);
