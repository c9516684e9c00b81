#pragma once

#include <memory>
#include <string>

#include "Versoesd.Opcoes.h"
#include "foundation/Util.LogArquivo.h"

// The key the site signs its packages with (Ed25519), kept beside the test CA: made on the first
// start, owner-only from its first byte, reused after; or the file given with --signing-key. Its
// public half is written to "versoesd-assinatura.pub" in base64, the value clients set in
// Implantacao.ini [ATUALIZACAO] CHAVE_PUBLICA.
constexpr const char* kArquivoChaveAssinatura = "versoesd-assinatura.pem";
constexpr const char* kArquivoChavePublica = "versoesd-assinatura.pub";

class TAssinadorPacotes {
 public:
  // Throws std::runtime_error when the key cannot be read, made or written.
  TAssinadorPacotes(const TOpcoesVersoesd& opcoes, TLogArquivo& log);
  ~TAssinadorPacotes();
  TAssinadorPacotes(const TAssinadorPacotes&) = delete;
  TAssinadorPacotes& operator=(const TAssinadorPacotes&) = delete;

  // The 64-byte signature of `mensagem`.
  std::string Assina(const std::string& mensagem) const;
  // The public key's 32 bytes in base64.
  std::string ChavePublica() const;

 private:
  struct Chave;
  std::unique_ptr<Chave> vChave;
};
