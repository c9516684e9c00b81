#pragma once

#include <cstdint>
#include <string>

class TLogArquivo;

// Version text of the running program; every log line carries it. Empty until the program sets
// it at start-up, before any other thread runs.
extern std::string VersaoSistema;

// Module number of the running program.
extern std::uint8_t ModuloSistema;

// The process-wide log writer, created on first use and closed (closing line written) at exit.
TLogArquivo& LogSistema();
