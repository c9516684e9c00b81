/*
 * Creates, stores, reads and installs X.509 certificates with P-256 keys, passing them between
 * functions as PEM text. CriaAutoridadeCertificadora makes a self-signed authority, and
 * EmiteCertificadoServidor parses that PEM again to sign a server certificate with a new key. Both
 * build on NovoCertificado, then set the issuer, add extensions and sign last, because the
 * signature covers all that precedes it. Failures while creating or reading become ECertificado,
 * with OpenSSL's reasons added where its calls fail; UsaCertificadoServidor instead reports a
 * refused pair by returning false.
 */
#include "Versoesd.Certificados.h"

#include <openssl/bn.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>

#include "platform/Platform.Files.h"
#include "platform/Platform.Paths.h"

namespace {

// Turns an OpenSSL free function into a stateless deleter type, so each pointer below releases its
// object on every exit, including when Exige throws halfway through.
template <class T, void (*Libera)(T*)>
struct Liberador {
  void operator()(T* objeto) const { Libera(objeto); }
};
using PonteiroChave = std::unique_ptr<EVP_PKEY, Liberador<EVP_PKEY, EVP_PKEY_free>>;
using PonteiroX509 = std::unique_ptr<X509, Liberador<X509, X509_free>>;
using Bio = std::unique_ptr<BIO, Liberador<BIO, BIO_free_all>>;
using Extensao = std::unique_ptr<X509_EXTENSION, Liberador<X509_EXTENSION, X509_EXTENSION_free>>;
using Numero = std::unique_ptr<BIGNUM, Liberador<BIGNUM, BN_free>>;

constexpr long kUmaHora = 60L * 60;
// Ten of these make 315,360,000 seconds, which still fits a 32-bit long.
constexpr long kUmAno = 365L * 24 * kUmaHora;

// The OpenSSL error queue as one text (emptied), for the message of the step that failed.
std::string ErrosOpenSsl() {
  std::string texto;
  // Each call removes the oldest entry and zero means the queue is empty, so errors from this step
  // do not leak into the message of a later one.
  while (const unsigned long erro = ERR_get_error()) {
    char linha[256];
    ERR_error_string_n(erro, linha, sizeof linha);
    texto += (texto.empty() ? "" : "; ") + std::string(linha);
  }
  return texto.empty() ? "motivo não informado pela OpenSSL" : texto;
}

// The check for each OpenSSL step: `passo` names what was being done, and the queue is read only
// on failure.
void Exige(bool certo, const std::string& passo) {
  if (!certo) throw ECertificado(passo + ": " + ErrosOpenSsl());
}

PonteiroChave NovaChave() {
  PonteiroChave chave(EVP_EC_gen("P-256"));
  Exige(chave != nullptr, "gerar a chave");
  return chave;
}

// `valor` uses OpenSSL's configuration syntax. The context supplies the certificates that values
// such as "hash" and "keyid" are computed from, so the subject's public key must be set before
// this is called. X509_add_ext stores a copy, which is why the local extension can be freed; -1
// appends it at the end.
void AcrescentaExtensao(X509* certificado, X509* emissor, int nid, const std::string& valor) {
  X509V3_CTX contexto;
  X509V3_set_ctx_nodb(&contexto);
  X509V3_set_ctx(&contexto, emissor, certificado, nullptr, nullptr, 0);
  const Extensao extensao(X509V3_EXT_conf_nid(nullptr, &contexto, nid, valor.c_str()));
  Exige(extensao != nullptr && X509_add_ext(certificado, extensao.get(), -1) == 1,
        std::string("a extensão ") + OBJ_nid2sn(nid) + " " + valor);
}

// A certificate of `chave` with its serial, validity and subject; issuer and extensions follow.
PonteiroX509 NovoCertificado(EVP_PKEY* chave, const std::string& nomeComum, long validadeSegundos) {
  PonteiroX509 certificado(X509_new());
  Exige(certificado != nullptr, "criar o certificado");
  // The field counts from zero, so 2 means X.509 v3, the version that allows extensions.
  Exige(X509_set_version(certificado.get(), 2) == 1, "a versão do certificado");
  const Numero serie(BN_new());
  // At most 63 random bits keep the number within eight bytes with the sign bit clear. No register
  // of issued serials is kept; uniqueness rests on chance.
  Exige(serie && BN_rand(serie.get(), 63, BN_RAND_TOP_ANY, BN_RAND_BOTTOM_ANY) == 1 &&
            BN_to_ASN1_INTEGER(serie.get(), X509_get_serialNumber(certificado.get())) != nullptr,
        "o número de série");
  // Validity starts an hour in the past, so a client whose clock runs slightly behind does not
  // reject a certificate issued a moment ago. The end is counted from now, not from that start.
  Exige(X509_gmtime_adj(X509_getm_notBefore(certificado.get()), -kUmaHora) != nullptr &&
            X509_gmtime_adj(X509_getm_notAfter(certificado.get()), validadeSegundos) != nullptr,
        "a validade");
  X509_NAME* sujeito = X509_get_subject_name(certificado.get());
  Exige(X509_NAME_add_entry_by_txt(sujeito, "O", MBSTRING_UTF8, reinterpret_cast<const unsigned char*>("Oriel (teste)"),
                                   -1, -1, 0) == 1 &&
            X509_NAME_add_entry_by_txt(sujeito, "CN", MBSTRING_UTF8,
                                       reinterpret_cast<const unsigned char*>(nomeComum.c_str()), -1, -1, 0) == 1,
        "o nome " + nomeComum);
  Exige(X509_set_pubkey(certificado.get(), chave) == 1, "a chave pública");
  return certificado;
}

void Assina(X509* certificado, EVP_PKEY* chaveEmissor) {
  Exige(X509_sign(certificado, chaveEmissor, EVP_sha256()) > 0, "assinar o certificado");
}

// Runs a PEM writer against a memory buffer. The bytes belong to that buffer, so they are copied
// into the string before it is freed.
std::string PemDe(const std::function<int(BIO*)>& escreve) {
  const Bio memoria(BIO_new(BIO_s_mem()));
  Exige(memoria != nullptr && escreve(memoria.get()) == 1, "escrever o PEM");
  char* dados = nullptr;
  const long tamanho = BIO_get_mem_data(memoria.get(), &dados);
  return std::string(dados, static_cast<std::size_t>(tamanho));
}

// The private key is written without a passphrase, so whoever stores the result must restrict
// access to it.
TCertificadoPem ParaPem(X509* certificado, EVP_PKEY* chave) {
  return {PemDe([&](BIO* saida) { return PEM_write_bio_X509(saida, certificado); }), PemDe([&](BIO* saida) {
            return PEM_write_bio_PrivateKey(saida, chave, nullptr, nullptr, 0, nullptr, nullptr);
          })};
}

// The buffer reads straight from `texto` without copying it, so the string must outlive the
// returned object.
Bio BioDeTexto(const std::string& texto) {
  Bio memoria(BIO_new_mem_buf(texto.data(), static_cast<int>(texto.size())));
  Exige(memoria != nullptr, "ler o PEM");
  return memoria;
}

// "127.0.0.1" and "::1" are addresses; anything else is a host name.
bool EhEnderecoIp(const std::string& nome) {
  // Only the characters are examined: "localhost" fails on its letters, and an empty name counts
  // as a host. A string such as "1.2" counts as an address and makes the extension step throw
  // later.
  return nome.find(':') != std::string::npos || (!nome.empty() && std::all_of(nome.begin(), nome.end(), [](char c) {
           return c == '.' || (c >= '0' && c <= '9');
         }));
}

std::string LeArquivo(const std::filesystem::path& arquivo) {
  std::optional<std::string> conteudo = platform::ReadFileContent(arquivo);
  if (!conteudo) throw ECertificado("não foi possível ler " + platform::Utf8FromPath(arquivo));
  return std::move(*conteudo);
}

// The key is owner-only from its first byte: the platform writes it to a new file made so.
void GravaArquivo(const std::filesystem::path& arquivo, const std::string& conteudo, bool somenteDono) {
  using std::filesystem::perms;
  // Read and write for the owner (0600) for a key; a certificate may also be read by everyone
  // (0644).
  const perms permissoes = somenteDono
                               ? perms::owner_read | perms::owner_write
                               : perms::owner_read | perms::owner_write | perms::group_read | perms::others_read;
  try {
    platform::ReplaceFileContent(arquivo, conteudo, permissoes);
  } catch (const std::exception& erro) {
    // Rethrown under the type that callers of this module handle.
    throw ECertificado(erro.what());
  }
}

}  // namespace

void TCertificadoPem::Grava(const std::filesystem::path& arquivoCertificado,
                            const std::filesystem::path& arquivoChave) const {
  // The key goes first: if it cannot be written, the exception leaves the certificate file
  // untouched.
  GravaArquivo(arquivoChave, Chave, true);
  GravaArquivo(arquivoCertificado, Certificado, false);
}

TCertificadoPem TCertificadoPem::Le(const std::filesystem::path& arquivoCertificado,
                                    const std::filesystem::path& arquivoChave) {
  TCertificadoPem pem{LeArquivo(arquivoCertificado), LeArquivo(arquivoChave)};
  // Parsed once here, so a damaged file is reported by name instead of failing the server later.
  const PonteiroX509 certificado(PEM_read_bio_X509(BioDeTexto(pem.Certificado).get(), nullptr, nullptr, nullptr));
  if (!certificado)
    throw ECertificado(platform::Utf8FromPath(arquivoCertificado) +
                       " não contém um certificado PEM: " + ErrosOpenSsl());
  const PonteiroChave chave(PEM_read_bio_PrivateKey(BioDeTexto(pem.Chave).get(), nullptr, nullptr, nullptr));
  if (!chave)
    throw ECertificado(platform::Utf8FromPath(arquivoChave) + " não contém uma chave privada PEM: " + ErrosOpenSsl());
  // Both files may be well formed and still not belong together; this compares the certificate's
  // public key with the private one.
  if (X509_check_private_key(certificado.get(), chave.get()) != 1) {
    throw ECertificado(platform::Utf8FromPath(arquivoChave) + " não é a chave de " +
                       platform::Utf8FromPath(arquivoCertificado) + ".");
  }
  return pem;
}

TCertificadoPem CriaAutoridadeCertificadora(const std::string& nomeComum) {
  const PonteiroChave chave = NovaChave();
  const PonteiroX509 certificado = NovoCertificado(chave.get(), nomeComum, 10 * kUmAno);
  // Issuer and subject are the same name, as a self-signed root requires.
  Exige(X509_set_issuer_name(certificado.get(), X509_get_subject_name(certificado.get())) == 1, "o emissor");
  AcrescentaExtensao(certificado.get(), certificado.get(), NID_basic_constraints, "critical,CA:TRUE");
  AcrescentaExtensao(certificado.get(), certificado.get(), NID_key_usage, "critical,keyCertSign,cRLSign");
  // The certificates issued later point back to this identifier, so it has to be present in the
  // authority.
  AcrescentaExtensao(certificado.get(), certificado.get(), NID_subject_key_identifier, "hash");
  Assina(certificado.get(), chave.get());
  return ParaPem(certificado.get(), chave.get());
}

TCertificadoPem EmiteCertificadoServidor(const TCertificadoPem& autoridade, const std::vector<std::string>& nomes) {
  if (nomes.empty()) throw ECertificado("um certificado de servidor precisa de pelo menos um nome.");
  // The authority travels as PEM, so both halves are parsed again; a folder's authority and one
  // just created follow the same path.
  const PonteiroX509 emissor(PEM_read_bio_X509(BioDeTexto(autoridade.Certificado).get(), nullptr, nullptr, nullptr));
  Exige(emissor != nullptr, "ler o certificado da autoridade");
  const PonteiroChave chaveEmissor(
      PEM_read_bio_PrivateKey(BioDeTexto(autoridade.Chave).get(), nullptr, nullptr, nullptr));
  Exige(chaveEmissor != nullptr, "ler a chave da autoridade");

  const PonteiroChave chave = NovaChave();
  // The first name also becomes the common name, which is why an empty list is refused above.
  const PonteiroX509 certificado = NovoCertificado(chave.get(), nomes.front(), kUmAno);
  Exige(X509_set_issuer_name(certificado.get(), X509_get_subject_name(emissor.get())) == 1, "o emissor");
  std::string nomesAlternativos;
  for (const std::string& nome : nomes) {
    nomesAlternativos +=
        (nomesAlternativos.empty() ? "" : ",") + std::string(EhEnderecoIp(nome) ? "IP:" : "DNS:") + nome;
  }
  AcrescentaExtensao(certificado.get(), emissor.get(), NID_basic_constraints, "critical,CA:FALSE");
  AcrescentaExtensao(certificado.get(), emissor.get(), NID_key_usage, "critical,digitalSignature");
  AcrescentaExtensao(certificado.get(), emissor.get(), NID_ext_key_usage, "serverAuth");
  AcrescentaExtensao(certificado.get(), emissor.get(), NID_subject_alt_name, nomesAlternativos);
  // With "always", this step fails if the authority has no subject key identifier to copy.
  AcrescentaExtensao(certificado.get(), emissor.get(), NID_authority_key_identifier, "keyid:always");
  // Signed with the authority's key, while the PEM returned below carries the new server key.
  Assina(certificado.get(), chaveEmissor.get());
  return ParaPem(certificado.get(), chave.get());
}

// The context takes its own references, so the local objects can be freed on return. The chain
// stops at the first failure, which may leave the context partly configured; a caller that gets
// false should not serve with it. TLS 1.2 is the lowest version accepted.
bool UsaCertificadoServidor(SSL_CTX& contexto, const TCertificadoPem& pem) {
  const PonteiroX509 certificado(PEM_read_bio_X509(BioDeTexto(pem.Certificado).get(), nullptr, nullptr, nullptr));
  const PonteiroChave chave(PEM_read_bio_PrivateKey(BioDeTexto(pem.Chave).get(), nullptr, nullptr, nullptr));
  return certificado && chave && SSL_CTX_use_certificate(&contexto, certificado.get()) == 1 &&
         SSL_CTX_use_PrivateKey(&contexto, chave.get()) == 1 && SSL_CTX_check_private_key(&contexto) == 1 &&
         SSL_CTX_set_min_proto_version(&contexto, TLS1_2_VERSION) == 1;
}
