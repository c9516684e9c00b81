/*
 * Looks up an embedded file by exact name and type, taking the first match.
 */
#include "Recursos.Embutidos.h"

const TRecursoEmbutido* ProcuraRecurso(std::string_view pNome, std::string_view pTipo) {
  for (const TRecursoEmbutido& recurso : RecursosEmbutidos())
    if (pNome == recurso.Nome && pTipo == recurso.Tipo) return &recurso;
  return nullptr;
}
