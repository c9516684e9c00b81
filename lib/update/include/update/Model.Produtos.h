#pragma once

#include <filesystem>
#include <string>

// The products the version service publishes for this machine, by their complemento.
inline constexpr const char* kComplementoMonitor = "ATUALIZACAO_MNT";
inline constexpr const char* kComplementoApi = "ATUALIZACAO_API";

// The product whose packages may replace that executable: the issuer's for "fiscald.exe", Oriel's
// for Oriel's own file; empty for any other file, which no package replaces.
std::string ProdutoDoExecutavel(const std::filesystem::path& pExecutavel);
