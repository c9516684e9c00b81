/*
 * Owns the Ed25519 key pair that signs packages. The constructor chooses the key file, creates or
 * reads it, and only then writes the public half to the folder, since ChavePublica needs the
 * loaded key. Assina and ChavePublica later read that same key without changing it.
 */
#include "Versoesd.Assinatura.h"

#include <openssl/evp.h>
#include <openssl/pem.h>

#include <cstdio>
#include <stdexcept>

#include "platform/Platform.Files.h"
#include "platform/Platform.PrivateFiles.h"
#include "platform/Platform.Paths.h"

// Defined here so that the header needs no OpenSSL types; it frees the key with its owner.
struct TAssinadorPacotes::Chave {
  EVP_PKEY* Par = nullptr;
  ~Chave() { EVP_PKEY_free(Par); }
};

namespace {

struct FechaArquivo {
  void operator()(std::FILE* arquivo) const { std::fclose(arquivo); }
};

EVP_PKEY* LeChave(const std::filesystem::path& arquivo) {
  const std::unique_ptr<std::FILE, FechaArquivo> entrada(platform::OpenRegularFile(arquivo));
  EVP_PKEY* chave = entrada ? PEM_read_PrivateKey(entrada.get(), nullptr, nullptr, nullptr) : nullptr;
  // A PEM key of another type, such as RSA, parses well but is refused here. Freeing a null key
  // does nothing.
  if (!chave || EVP_PKEY_get_id(chave) != EVP_PKEY_ED25519) {
    EVP_PKEY_free(chave);
    throw std::runtime_error("Chave de assinatura Ed25519 ilegível: " + platform::Utf8FromPath(arquivo));
  }
  return chave;
}

// A new key written owner-only from its first byte (never through a link or over a file).
EVP_PKEY* CriaChave(const std::filesystem::path& arquivo) {
  EVP_PKEY* chave = nullptr;
  EVP_PKEY_CTX* contexto = EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr);
  const bool gerada = contexto && EVP_PKEY_keygen_init(contexto) == 1 && EVP_PKEY_keygen(contexto, &chave) == 1;
  EVP_PKEY_CTX_free(contexto);
  std::unique_ptr<std::FILE, FechaArquivo> saida(gerada ? platform::OpenNewFile(arquivo) : nullptr);
  const bool gravada = saida && PEM_write_PrivateKey(saida.get(), chave, nullptr, nullptr, 0, nullptr, nullptr) == 1;
  // Closed by hand because buffered bytes may fail to reach the disk only at this point; release()
  // keeps the smart pointer from closing the file again.
  if (!gravada || std::fclose(saida.release()) != 0) {
    EVP_PKEY_free(chave);
    throw std::runtime_error("Não foi possível criar a chave de assinatura " + platform::Utf8FromPath(arquivo));
  }
  return chave;
}

}  // namespace

TAssinadorPacotes::TAssinadorPacotes(const TOpcoesVersoesd& opcoes, TLogArquivo& log)
    : vChave(std::make_unique<Chave>()) {
  const std::filesystem::path arquivo =
      opcoes.ArquivoChaveAssinatura.empty() ? opcoes.Pasta / kArquivoChaveAssinatura : opcoes.ArquivoChaveAssinatura;
  std::error_code erro;
  // Only the folder's own key is created when absent. A path given in the options goes to LeChave
  // even if nothing is there.
  if (opcoes.ArquivoChaveAssinatura.empty() && !std::filesystem::exists(arquivo, erro)) {
    vChave->Par = CriaChave(arquivo);
    log.Info("versoesd", "Chave de assinatura dos pacotes criada em " + platform::Utf8FromPath(arquivo) + ".");
  } else {
    vChave->Par = LeChave(arquivo);
  }
  platform::ReplaceFileContent(opcoes.Pasta / kArquivoChavePublica, ChavePublica() + "\n",
                               opcoes.Pasta / kArquivoChavePublica);
}

// Defaulted here, where Chave is complete, as unique_ptr needs for deleting it.
TAssinadorPacotes::~TAssinadorPacotes() = default;

std::string TAssinadorPacotes::Assina(const std::string& mensagem) const {
  EVP_MD_CTX* contexto = EVP_MD_CTX_new();
  std::string assinatura(64, '\0');
  std::size_t tamanho = assinatura.size();
  // The digest stays null because Ed25519 does its own hashing and takes the message in one call.
  const bool assinado = contexto && EVP_DigestSignInit(contexto, nullptr, nullptr, nullptr, vChave->Par) == 1 &&
                        EVP_DigestSign(contexto, reinterpret_cast<unsigned char*>(assinatura.data()), &tamanho,
                                       reinterpret_cast<const unsigned char*>(mensagem.data()), mensagem.size()) == 1;
  EVP_MD_CTX_free(contexto);
  if (!assinado) throw std::runtime_error("Falha ao assinar o pacote");
  return assinatura;
}

std::string TAssinadorPacotes::ChavePublica() const {
  unsigned char bruta[32];
  std::size_t tamanho = sizeof bruta;
  EVP_PKEY_get_raw_public_key(vChave->Par, bruta, &tamanho);
  // 32 bytes encode to 44 characters plus a terminating zero, which fits in 64.
  unsigned char texto[64] = {};
  EVP_EncodeBlock(texto, bruta, static_cast<int>(tamanho));
  return reinterpret_cast<const char*>(texto);
}
