#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "foundation/Util.Exception.h"

// A certificate and its private key, both in PEM.
struct TCertificadoPem {
  std::string Certificado;
  std::string Chave;

  // Writes both files; the key readable by its owner only.
  void Grava(const std::filesystem::path& arquivoCertificado, const std::filesystem::path& arquivoChave) const;
  // Reads both files; throws ECertificado when one is missing or unreadable.
  static TCertificadoPem Le(const std::filesystem::path& arquivoCertificado, const std::filesystem::path& arquivoChave);
};

// A certificate that could not be made, read or written; the message says which and why.
class ECertificado : public Exception {
 public:
  explicit ECertificado(const std::string& message) : Exception("ECertificado", message) {}
};

// A self-signed certificate authority for tests and the stand-in site, valid for ten years.
TCertificadoPem CriaAutoridadeCertificadora(const std::string& nomeComum);

// A server certificate signed by `autoridade` for the given names: each one an IP address
// ("127.0.0.1") or a host name ("localhost"), valid for one year from an hour ago.
TCertificadoPem EmiteCertificadoServidor(const TCertificadoPem& autoridade, const std::vector<std::string>& nomes);

struct ssl_ctx_st;

// Puts the pair into a server's TLS context and refuses anything older than TLS 1.2; false when
// the pair does not fit together.
bool UsaCertificadoServidor(ssl_ctx_st& contexto, const TCertificadoPem& certificado);
