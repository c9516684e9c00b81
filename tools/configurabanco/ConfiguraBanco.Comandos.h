#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "data/Util.Conexao.h"

// The commands of ConfiguraBanco; `pArgumentos` without the program name. Secrets are read from
// `pEntrada` (never from the command line, where other users of the machine could see them).
// Returns the exit code: 0 done, 1 failed, 2 wrong use.
int ExecutaConfiguraBanco(const std::vector<std::string>& pArgumentos, std::istream& pEntrada, std::ostream& pSaida,
                          std::ostream& pErros, TConexao& pConexao);
