#pragma once

#include <array>
#include <string_view>

// A federative unit: its abbreviation and its two-digit IBGE code.
struct TEstadoUF {
  std::string_view Sigla;
  std::string_view Codigo;
};

// The 27 federative units in IBGE order.
const std::array<TEstadoUF, 27>& TabelaUF();
