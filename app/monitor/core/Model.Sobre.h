#pragma once

#include <string>

// What the About box tells.
struct TDadosSobre {
  std::string VersaoOriel;
  std::string VersaoEmissor;      // empty when the issuer did not say
  std::string UltimaAtualizacao;  // empty when none ended in this run
  std::string Pasta;              // Oriel's folder
  std::string Log;                // today's log file
  std::string Historico;          // today's event history file
};

// The About box's text, one fact per line.
std::string TextoSobre(const TDadosSobre& pDados);
