#pragma once

#include <string>

#include "data/Util.SQLConnection.h"

// The network folder of new versions that the company database names: the first row of
// VERSOESCAB, when that table exists with both columns CAMINHOVERSOES and CAMINHOVALIDO and the row
// is marked valid (CAMINHOVALIDO = 1); the folder ends with a path separator. Empty otherwise.
// Database errors raise EDatabaseError.
std::string CaminhoVersoesDoBanco(TSQLConnection& pConexao);
