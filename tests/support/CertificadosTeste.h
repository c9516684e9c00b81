#pragma once

// Certificates for loopback HTTPS servers in tests: a CA of the test and server certificates it
// signs (or that a second, untrusted CA signs), written as PEM files.

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include "platform/Platform.Files.h"

class AutoridadeTeste {
 public:
  // A self-signed CA named `nome`.
  explicit AutoridadeTeste(const std::string& nome) : chave_(NovaChave()), certificado_(X509_new(), X509_free) {
    Preenche(certificado_.get(), nome, chave_.get());
    X509_set_issuer_name(certificado_.get(), X509_get_subject_name(certificado_.get()));
    Extensao(certificado_.get(), certificado_.get(), NID_basic_constraints, "critical,CA:TRUE");
    Extensao(certificado_.get(), certificado_.get(), NID_key_usage, "critical,keyCertSign,cRLSign");
    X509_sign(certificado_.get(), chave_.get(), EVP_sha256());
  }

  // Writes the CA's certificate (the file a client trusts).
  void GravaCertificado(const std::filesystem::path& arquivo) const { GravaX509(arquivo, certificado_.get()); }

  // A server certificate for `nomesAlternativos` ("IP:127.0.0.1,DNS:localhost"), signed by this
  // CA, written with its key.
  void EmiteServidor(const std::string& nomesAlternativos, const std::filesystem::path& certificado,
                     const std::filesystem::path& chave) const {
    const auto chaveServidor = NovaChave();
    std::unique_ptr<X509, decltype(&X509_free)> x509(X509_new(), X509_free);
    Preenche(x509.get(), "servidor de teste", chaveServidor.get());
    X509_set_issuer_name(x509.get(), X509_get_subject_name(certificado_.get()));
    Extensao(x509.get(), certificado_.get(), NID_subject_alt_name, nomesAlternativos);
    Extensao(x509.get(), certificado_.get(), NID_ext_key_usage, "serverAuth");
    X509_sign(x509.get(), chave_.get(), EVP_sha256());
    GravaX509(certificado, x509.get());
    std::unique_ptr<FILE, decltype(&std::fclose)> saida(platform::OpenFileStream(chave, "w"), std::fclose);
    if (!saida || !PEM_write_PrivateKey(saida.get(), chaveServidor.get(), nullptr, nullptr, 0, nullptr, nullptr))
      throw std::runtime_error("chave do servidor não gravada");
  }

 private:
  using Chave = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;

  static Chave NovaChave() {
#ifdef _WIN32
    // Wine's chain check now and then calls a valid ECDSA signature invalid (error mask 8), as when
    // one of its numbers is shorter than the curve's; an RSA signature always has its full length.
    Chave chave(EVP_RSA_gen(2048), EVP_PKEY_free);
#else
    Chave chave(EVP_EC_gen("P-256"), EVP_PKEY_free);
#endif
    if (!chave) throw std::runtime_error("chave de teste não gerada");
    return chave;
  }

  static void Preenche(X509* x509, const std::string& nome, EVP_PKEY* chave) {
    static long serie = 1;
    X509_set_version(x509, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(x509), ++serie);
    X509_gmtime_adj(X509_getm_notBefore(x509), -3600);
    X509_gmtime_adj(X509_getm_notAfter(x509), 24 * 3600);
    X509_NAME_add_entry_by_txt(X509_get_subject_name(x509), "CN", MBSTRING_UTF8,
                               reinterpret_cast<const unsigned char*>(nome.c_str()), -1, -1, 0);
    X509_set_pubkey(x509, chave);
  }

  static void Extensao(X509* x509, X509* emissor, int nid, const std::string& valor) {
    X509V3_CTX contexto;
    X509V3_set_ctx_nodb(&contexto);
    X509V3_set_ctx(&contexto, emissor, x509, nullptr, nullptr, 0);
    X509_EXTENSION* extensao = X509V3_EXT_conf_nid(nullptr, &contexto, nid, valor.c_str());
    if (!extensao) throw std::runtime_error("extensão inválida: " + valor);
    X509_add_ext(x509, extensao, -1);
    X509_EXTENSION_free(extensao);
  }

  static void GravaX509(const std::filesystem::path& arquivo, X509* x509) {
    std::unique_ptr<FILE, decltype(&std::fclose)> saida(platform::OpenFileStream(arquivo, "w"), std::fclose);
    if (!saida || !PEM_write_X509(saida.get(), x509)) throw std::runtime_error("certificado não gravado");
  }

  Chave chave_;
  std::unique_ptr<X509, decltype(&X509_free)> certificado_;
};
