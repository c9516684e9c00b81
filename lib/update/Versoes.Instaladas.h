#pragma once

#include <filesystem>
#include <string>

// The versions of one product on this machine, kept in VERSOES_OLD as "<product>.versao": the one
// installed last, the one before it (what a rollback brings back), and the highest one refused
// after a failed start (never installed again until a newer one is published).
struct TVersoesProduto {
  std::string Instalada;
  std::string Anterior;
  std::string Recusada;
};

// Empty versions when the product has no record yet.
TVersoesProduto LeVersoesProduto(const std::filesystem::path& pPastaAntigas, const std::string& pProduto);

// Replaces the record all at once; raises when it cannot be written.
void GravaVersoesProduto(const std::filesystem::path& pPastaAntigas, const std::string& pProduto,
                         const TVersoesProduto& pVersoes);
