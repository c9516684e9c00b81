#pragma once

#include <array>
#include <string_view>

// A range of three-digit GS1 company prefixes, first and last inclusive.
struct TRangePrefixGTIN {
  int fxPrefixIni;
  int fxPrefixFim;
  int indEsp;                   // 1: restricted or special use; 0: a member organisation
  std::string_view fxPaisNome;  // the member organisation or the use
};

// The GS1 prefix ranges; they do not overlap.
const std::array<TRangePrefixGTIN, 127>& TabelaPrefixosGS1();
