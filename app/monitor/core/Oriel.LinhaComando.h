#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

// Oriel's command line: "--help" and "--version" answered at once; "Update" as the first argument
// (see InicializaOriel), and any other word counts as none; an option Oriel does not know is
// refused with the usage. Gives the exit code when Oriel must end here, none when it goes on.
std::optional<int> AtendeLinhaComandoOriel(const std::vector<std::string>& pArgumentos, std::ostream& pSaida,
                                           std::ostream& pErros);
