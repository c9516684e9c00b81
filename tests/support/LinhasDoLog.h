#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// One entry of a log written by TLogArquivo:
//   "<yyyy-mm-dd hh:nn:ss> <version> <thread> <LEVEL > : [<sender>] <text>"
// The version may be empty or hold spaces; the text runs on over the following lines until the
// next entry starts, and keeps those inner line breaks.
struct LinhaDoLog {
  std::string Momento;    // "yyyy-mm-dd hh:nn:ss"
  std::string Versao;     // "" when the program sets none
  std::string Thread;     // eight upper-case hexadecimal digits
  std::string Nivel;      // "DEBUG", "INFO", "ALERTA", "ERRO"
  std::string Remetente;  // class name without its padding, or "*"
  std::string Texto;      // without the final line break
  std::size_t Bytes = 0;  // of the log taken by this entry, line breaks included
};

// Every entry of `conteudo`, in order; what comes before the first entry is left out.
std::vector<LinhaDoLog> LinhasDoLog(std::string_view conteudo);
