/*
 * Computes SHA-256 digests of files and texts and verifies Ed25519 signatures, both through
 * OpenSSL's EVP interface. To judge a package, its file is hashed, the digest is joined with name,
 * version and complement into one message, and the signature is checked against that message.
 * Digests come out as hexadecimal text, the form that is signed and recorded. No state is shared
 * between calls: each opens and releases its own contexts, keys and files.
 */
#include "update/Pacote.Verificacao.h"

#include <openssl/evp.h>

#include <array>
#include <memory>
#include <vector>

#include "foundation/Util.Exception.h"
#include "platform/Platform.PrivateFiles.h"
#include "platform/Platform.Paths.h"

namespace {

struct FechaArquivo {
  void operator()(std::FILE* arquivo) const { std::fclose(arquivo); }
};
struct LiberaContexto {
  void operator()(EVP_MD_CTX* contexto) const { EVP_MD_CTX_free(contexto); }
};
struct LiberaChave {
  void operator()(EVP_PKEY* chave) const { EVP_PKEY_free(chave); }
};

constexpr std::size_t kBytesChave = 32;
constexpr std::size_t kBytesAssinatura = 64;

// High half of the byte first, in lower case: 0xA7 gives "a7". Digests are compared as text, so
// another letter case would make equal ones differ.
std::string Hex(const unsigned char* pBytes, std::size_t pQuantos) {
  constexpr char digitos[] = "0123456789abcdef";
  std::string texto;
  for (std::size_t i = 0; i < pQuantos; ++i) {
    texto += digitos[pBytes[i] >> 4];
    texto += digitos[pBytes[i] & 0x0F];
  }
  return texto;
}

// A 32-byte key is 44 characters ending in one '=': the buffer gets 44 / 4 * 3 + 3 = 36 bytes, 33
// are decoded, and dropping the padding leaves 32.
std::vector<unsigned char> DeBase64(const std::string& pTexto) {
  std::vector<unsigned char> bytes(pTexto.size() / 4 * 3 + 3);
  const int n = EVP_DecodeBlock(bytes.data(), reinterpret_cast<const unsigned char*>(pTexto.data()),
                                static_cast<int>(pTexto.size()));
  if (n < 0 || pTexto.size() % 4 != 0) throw Exception("Chave pública de atualização inválida");
  bytes.resize(static_cast<std::size_t>(n));
  // EVP_DecodeBlock counts the padding as zero bytes.
  for (std::size_t i = pTexto.size(); i > 0 && pTexto[i - 1] == '='; --i) bytes.pop_back();
  return bytes;
}

// A SHA-256 fed piece by piece.
class TResumoSha256 {
 public:
  TResumoSha256() : vContexto(EVP_MD_CTX_new()) {
    if (!vContexto || EVP_DigestInit_ex(vContexto.get(), EVP_sha256(), nullptr) != 1)
      throw Exception("Falha ao iniciar o cálculo do SHA-256");
  }
  void Acrescenta(const void* pDados, std::size_t pQuantos) { EVP_DigestUpdate(vContexto.get(), pDados, pQuantos); }
  // Finishes the context, so call it once, after the last piece.
  std::string Hex() {
    std::array<unsigned char, EVP_MAX_MD_SIZE> resumo{};
    unsigned int tamanho = 0;
    EVP_DigestFinal_ex(vContexto.get(), resumo.data(), &tamanho);
    return ::Hex(resumo.data(), tamanho);
  }

 private:
  std::unique_ptr<EVP_MD_CTX, LiberaContexto> vContexto;
};

}  // namespace

std::string Sha256DoArquivo(const std::filesystem::path& pArquivo) {
  const std::unique_ptr<std::FILE, FechaArquivo> arquivo(platform::OpenRegularFile(pArquivo));
  if (!arquivo) throw Exception("Não foi possível ler o arquivo " + platform::Utf8FromPath(pArquivo));
  TResumoSha256 resumo;
  std::vector<char> bloco(1 << 20);
  for (;;) {
    const std::size_t lidos = std::fread(bloco.data(), 1, bloco.size(), arquivo.get());
    if (lidos > 0) resumo.Acrescenta(bloco.data(), lidos);
    // A short read means the end or an error; the ferror test after the loop keeps the digest of a
    // partly read file from being returned.
    if (lidos < bloco.size()) break;
  }
  if (std::ferror(arquivo.get())) throw Exception("Não foi possível ler o arquivo " + platform::Utf8FromPath(pArquivo));
  return resumo.Hex();
}

std::string Sha256DoTexto(const std::string& pTexto) {
  TResumoSha256 resumo;
  resumo.Acrescenta(pTexto.data(), pTexto.size());
  return resumo.Hex();
}

// The signer must build the same bytes, last newline included. Name, version and complement are
// covered so that a signature does not hold for the same file announced as another version.
std::string MensagemAssinada(const std::string& pSha256, const std::string& pNome, const std::string& pVersao,
                             const std::string& pComplemento) {
  return pSha256 + "\n" + pNome + "\n" + pVersao + "\n" + pComplemento + "\n";
}

// A malformed key raises, as a wrong setting; a signature of the wrong size or content just
// returns false.
bool AssinaturaConfere(const std::string& pChavePublica, const std::string& pMensagem, const std::string& pAssinatura) {
  const std::vector<unsigned char> bytes = DeBase64(pChavePublica);
  if (bytes.size() != kBytesChave) throw Exception("Chave pública de atualização inválida");
  const std::unique_ptr<EVP_PKEY, LiberaChave> chave(
      EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, bytes.data(), bytes.size()));
  if (!chave) throw Exception("Chave pública de atualização inválida");
  if (pAssinatura.size() != kBytesAssinatura) return false;
  const std::unique_ptr<EVP_MD_CTX, LiberaContexto> contexto(EVP_MD_CTX_new());
  // The digest argument is null because Ed25519 does its own hashing and takes the message in one
  // call.
  if (!contexto || EVP_DigestVerifyInit(contexto.get(), nullptr, nullptr, nullptr, chave.get()) != 1) return false;
  return EVP_DigestVerify(contexto.get(), reinterpret_cast<const unsigned char*>(pAssinatura.data()),
                          pAssinatura.size(), reinterpret_cast<const unsigned char*>(pMensagem.data()),
                          pMensagem.size()) == 1;
}
