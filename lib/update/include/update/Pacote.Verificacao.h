#pragma once

#include <filesystem>
#include <string>

// What proves a package is the maker's: its SHA-256 and an Ed25519 signature over the text that
// MensagemAssinada builds. The version service's site signs with the private key, Oriel checks with
// the public one.

// The file's SHA-256 in lower-case hex, read without following a link; raises when it cannot be read.
std::string Sha256DoArquivo(const std::filesystem::path& pArquivo);
// The same for bytes in memory.
std::string Sha256DoTexto(const std::string& pTexto);

// The signed text: the SHA-256, the package name, the published version and the product it was
// published for (its complemento, "ATUALIZACAO_API"...), one per line. Naming the product keeps a
// package of one product from being replayed as the answer about another.
std::string MensagemAssinada(const std::string& pSha256, const std::string& pNome, const std::string& pVersao,
                             const std::string& pComplemento);

// True when `pAssinatura` (64 raw bytes) is the Ed25519 signature of `pMensagem` by the key
// `pChavePublica` (its 32 raw bytes in base64). Raises when the key is not such a key.
bool AssinaturaConfere(const std::string& pChavePublica, const std::string& pMensagem, const std::string& pAssinatura);
