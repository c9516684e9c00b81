#pragma once

#include <cstddef>
#include <span>
#include <string_view>

// One file the build embedded into the program (cmake/OrielResources.cmake), byte for byte.
struct TRecursoEmbutido {
  const char* Nome;
  const char* Tipo;
  const unsigned char* Dados;
  std::size_t Tamanho;
};

// Every embedded file; defined by the source the build generates.
std::span<const TRecursoEmbutido> RecursosEmbutidos();

// The resource of that name and type, or null when the build did not embed it.
const TRecursoEmbutido* ProcuraRecurso(std::string_view pNome, std::string_view pTipo);
