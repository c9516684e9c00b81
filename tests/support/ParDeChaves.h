/*
 * Generates an Ed25519 key pair with OpenSSL on construction, gives its public half as Base64 and
 * signs messages with its private half. The object holds the key until it is destroyed.
 */
#pragma once

#include <openssl/evp.h>

#include <string>

// An Ed25519 key pair made for a test or a benchmark, as a packager signs packages.
struct ParDeChaves {
  ParDeChaves() {
    EVP_PKEY_CTX* contexto = EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr);
    EVP_PKEY_keygen_init(contexto);
    EVP_PKEY_keygen(contexto, &chave);
    EVP_PKEY_CTX_free(contexto);
  }
  ~ParDeChaves() { EVP_PKEY_free(chave); }
  std::string PublicaBase64() const {
    unsigned char bruta[32];
    std::size_t tamanho = sizeof bruta;
    EVP_PKEY_get_raw_public_key(chave, bruta, &tamanho);
    unsigned char texto[64] = {};
    // 32 raw bytes become 44 characters plus a terminating zero, which ends the returned string.
    EVP_EncodeBlock(texto, bruta, static_cast<int>(tamanho));
    return reinterpret_cast<char*>(texto);
  }
  std::string Assina(const std::string& mensagem) const {
    EVP_MD_CTX* contexto = EVP_MD_CTX_new();
    // No digest is named because Ed25519 does its own hashing and signs the message in one call.
    EVP_DigestSignInit(contexto, nullptr, nullptr, nullptr, chave);
    std::string assinatura(64, '\0');
    std::size_t tamanho = assinatura.size();
    EVP_DigestSign(contexto, reinterpret_cast<unsigned char*>(assinatura.data()), &tamanho,
                   reinterpret_cast<const unsigned char*>(mensagem.data()), mensagem.size());
    EVP_MD_CTX_free(contexto);
    return assinatura;
  }
  EVP_PKEY* chave = nullptr;
};
