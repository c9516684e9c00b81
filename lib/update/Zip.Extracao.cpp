/*
 * Unpacks a whole archive in three stages: the list of entries is checked to its end, the entries
 * are extracted into a temporary folder under the destination, and the top-level items are then
 * renamed into place. A failure in the first two stages comes before any existing item is
 * replaced. A failure during the moves leaves the items already moved in place. The temporary
 * folder is removed on success and on failure alike.
 */
#include "Zip.Extracao.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <memory>
#include <vector>

#include <zip.h>

#include "platform/Platform.Files.h"
#include "platform/Platform.Paths.h"
#include "platform/Platform.PrivateFiles.h"

namespace {

// The file type bits of a Unix mode, as archives made on Unix record them.
constexpr zip_uint32_t kTipoUnix = 0170000;
constexpr zip_uint32_t kLinkSimbolicoUnix = 0120000;

// What the first pass learned about an entry. Tamanho is the size the archive declares, and the
// extraction holds the real data to it.
struct TEntrada {
  zip_uint64_t Indice;
  std::filesystem::path Relativo;
  bool Pasta;
  std::time_t Modificacao;
  std::uint64_t Tamanho;
};

// Returns a copy because the text belongs to the error object and would not outlive
// zip_error_fini.
std::string MensagemLibzip(zip_error_t* erro) { return zip_error_strerror(erro); }

// The entry's name as a path inside the destination, or an error when it would leave it.
// Archives made on Windows may separate folders with "\".
std::filesystem::path CaminhoRelativo(const std::string& nome) {
  std::string normalizado = nome;
  for (char& c : normalizado)
    if (c == '\\') c = '/';
  // The colon rules out drive letters such as "C:\x", on every platform.
  if (normalizado.empty() || normalizado.front() == '/' || normalizado.find(':') != std::string::npos)
    throw EFalhaExtracao("Entrada com caminho absoluto recusada: " + nome);
  std::filesystem::path relativo;
  std::size_t inicio = 0;
  // The "<=" lets a last, empty part be seen before `inicio` passes the end. "a\.\b/" is split
  // into "a", ".", "b" and "", and gives a/b.
  while (inicio <= normalizado.size()) {
    std::size_t fim = normalizado.find('/', inicio);
    if (fim == std::string::npos) fim = normalizado.size();
    const std::string parte = normalizado.substr(inicio, fim - inicio);
    if (parte == "..") throw EFalhaExtracao("Entrada fora da pasta de destino recusada: " + nome);
    if (!parte.empty() && parte != ".") relativo /= platform::PathFromUtf8(parte);  // libzip gives entry names in UTF-8
    inicio = fim + 1;
  }
  // A name such as "./" has no part left and would stand for the destination folder itself.
  if (relativo.empty()) throw EFalhaExtracao("Entrada sem nome recusada: " + nome);
  return relativo;
}

bool EhLinkSimbolico(zip_t* zip, zip_uint64_t indice) {
  zip_uint8_t sistema = 0;
  zip_uint32_t atributos = 0;
  if (zip_file_get_external_attributes(zip, indice, 0, &sistema, &atributos) != 0) return false;
  // The Unix mode is in the upper 16 bits of the external attributes and means something only when
  // the entry was recorded on Unix.
  return sistema == ZIP_OPSYS_UNIX && ((atributos >> 16) & kTipoUnix) == kLinkSimbolicoUnix;
}

struct FechaArquivoZip {
  void operator()(zip_file_t* arquivo) const { zip_fclose(arquivo); }
};
struct FechaArquivo {
  void operator()(std::FILE* arquivo) const { std::fclose(arquivo); }
};

}  // namespace

struct TArquivoZip::Estado {
  zip_t* Zip = nullptr;
};

TArquivoZip::TArquivoZip(const std::filesystem::path& pArquivo) : vEstado(new Estado) {
  int codigo = 0;
  // ZIP_CHECKCONS has libzip run extra consistency checks, so an archive failing them is refused
  // here, before an entry is read.
  vEstado->Zip = zip_open(platform::Utf8FromPath(pArquivo).c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &codigo);
  if (!vEstado->Zip) {
    zip_error_t erro;
    zip_error_init_with_code(&erro, codigo);
    const std::string mensagem = MensagemLibzip(&erro);
    zip_error_fini(&erro);
    // The destructor does not run for an object whose constructor throws, so the state is released
    // here.
    delete vEstado;
    throw EFalhaExtracao("Não foi possível abrir o arquivo " + platform::Utf8FromPath(pArquivo) + ": " + mensagem);
  }
  std::error_code erro;
  // The size on disk is the base of the expansion limit in ConfereLimites.
  vTamanhoArquivo = std::filesystem::file_size(pArquivo, erro);
}

TArquivoZip::~TArquivoZip() {
  // Closes the archive without writing anything back, as it was only read.
  zip_discard(vEstado->Zip);
  delete vEstado;
}

namespace {

// The folder a package is unpacked into before its entries are moved into place; it goes with
// whatever is left in it.
class TPastaDeExtracao {
 public:
  explicit TPastaDeExtracao(const std::filesystem::path& pPasta)
      : vCaminho(platform::CreateUniqueFolder(pPasta, ".extraindo-")) {
    if (vCaminho.empty())
      throw EFalhaExtracao("Não foi possível criar a pasta de extração em " + platform::Utf8FromPath(pPasta));
  }
  ~TPastaDeExtracao() {
    std::error_code ignorado;
    // Errors are swallowed because a destructor must not throw, least of all while another
    // exception is on its way.
    std::filesystem::remove_all(vCaminho, ignorado);
  }
  // A copy would remove the folder while the other object still relies on it.
  TPastaDeExtracao(const TPastaDeExtracao&) = delete;
  TPastaDeExtracao& operator=(const TPastaDeExtracao&) = delete;
  const std::filesystem::path& Caminho() const { return vCaminho; }

 private:
  std::filesystem::path vCaminho;
};

// A limit of 0 is switched off. With Expansao at 100, an archive of 2000 bytes may declare up to
// 200000 bytes; 200001 is refused. An archive size of 0 counts as 1, so that the product is not
// zero.
void ConfereLimites(const std::vector<TEntrada>& pEntradas, std::uint64_t pTotal, std::uint64_t pTamanhoArquivo,
                    const TLimitesExtracao& pLimites) {
  if (pLimites.Entradas != 0 && pEntradas.size() > pLimites.Entradas)
    throw EFalhaExtracao("O pacote tem " + std::to_string(pEntradas.size()) + " entradas, acima do limite de " +
                         std::to_string(pLimites.Entradas));
  if (pLimites.TamanhoTotal != 0 && pTotal > pLimites.TamanhoTotal)
    throw EFalhaExtracao("O pacote se expande a " + std::to_string(pTotal) + " bytes, acima do limite de " +
                         std::to_string(pLimites.TamanhoTotal));
  if (pLimites.Expansao != 0 && pTotal > pLimites.Expansao * std::max<std::uint64_t>(pTamanhoArquivo, 1))
    throw EFalhaExtracao("O pacote se expande mais de " + std::to_string(pLimites.Expansao) + " vezes o seu tamanho");
}

// One file entry read to its end (libzip checks the CRC there) into a new file, never more bytes
// than the archive declared for it.
void ExtraiArquivoDaEntrada(zip_t* pZip, const TEntrada& pEntrada, const std::filesystem::path& pDestino,
                            std::vector<char>& pBloco) {
  std::unique_ptr<zip_file_t, FechaArquivoZip> origem(zip_fopen_index(pZip, pEntrada.Indice, 0));
  if (!origem) throw EFalhaExtracao(zip_strerror(pZip));
  std::unique_ptr<std::FILE, FechaArquivo> saida(platform::OpenNewFile(pDestino));
  if (!saida) throw EFalhaExtracao("Não foi possível criar o arquivo " + platform::Utf8FromPath(pDestino));
  std::uint64_t gravados = 0;
  for (;;) {
    const zip_int64_t lidos = zip_fread(origem.get(), pBloco.data(), pBloco.size());
    if (lidos < 0) throw EFalhaExtracao(zip_file_strerror(origem.get()));
    if (lidos == 0) break;
    gravados += static_cast<std::uint64_t>(lidos);
    // Checked before the block is written, so the file never grows past the declared size.
    if (gravados > pEntrada.Tamanho)
      throw EFalhaExtracao("Entrada maior que o declarado: " + platform::Utf8FromPath(pEntrada.Relativo));
    if (std::fwrite(pBloco.data(), 1, static_cast<std::size_t>(lidos), saida.get()) != static_cast<std::size_t>(lidos))
      throw EFalhaExtracao("Não foi possível gravar o arquivo " + platform::Utf8FromPath(pDestino));
  }
  if (gravados != pEntrada.Tamanho)
    throw EFalhaExtracao("Entrada incompleta: " + platform::Utf8FromPath(pEntrada.Relativo));
  // Buffered data may fail to reach the disk only at this point, so the result of closing is
  // tested. release() keeps the unique_ptr from closing the file a second time.
  if (std::fclose(saida.release()) != 0)
    throw EFalhaExtracao("Não foi possível gravar o arquivo " + platform::Utf8FromPath(pDestino));
  // Set after closing, since a later write would change the time again.
  platform::SetFileModificationTime(pDestino, std::chrono::system_clock::from_time_t(pEntrada.Modificacao));
}

// Moves what was unpacked directly into the staging folder into `pPasta`, replacing what is there.
std::vector<std::string> MoveParaOLugar(const std::filesystem::path& pExtraidos, const std::filesystem::path& pPasta,
                                        const std::function<void(const std::filesystem::path&)>& pAntesDeSubstituir,
                                        const std::function<void(std::string_view)>& pPasso) {
  std::vector<std::string> nomes;
  for (const auto& item : std::filesystem::directory_iterator(pExtraidos)) {
    const std::filesystem::path destino = pPasta / item.path().filename();
    // Called before anything at the destination is touched; if it throws, this item and the
    // remaining ones stay as they were.
    pAntesDeSubstituir(destino);
    std::error_code erro;
    // A rename cannot replace a folder that has contents, so the old one is removed first. An
    // error here is not tested, as the rename overwrites it with its own outcome.
    if (item.is_directory() && !std::filesystem::is_symlink(destino)) std::filesystem::remove_all(destino, erro);
    std::filesystem::rename(item.path(), destino, erro);
    if (erro)
      throw EFalhaExtracao("Não foi possível mover " + platform::Utf8FromPath(destino) +
                           " para o lugar: " + erro.message());
    pPasso("entrada no lugar");
    nomes.push_back(platform::Utf8FromPath(item.path().filename()));
  }
  return nomes;
}

}  // namespace

// Returns the names of the top-level items moved, in the order the directory listing gives them,
// which is unspecified. The callback pPasso runs after each completed step, and an exception from
// it ends the extraction.
std::vector<std::string> TArquivoZip::ExtraiTudo(
    const std::filesystem::path& pPasta, const TLimitesExtracao& pLimites,
    const std::function<void(const std::filesystem::path&)>& pAntesDeSubstituir,
    const std::function<void(std::string_view)>& pPasso) {
  zip_t* zip = vEstado->Zip;
  const zip_int64_t quantidade = zip_get_num_entries(zip, 0);
  std::vector<TEntrada> entradas;
  std::uint64_t total = 0;
  for (zip_int64_t i = 0; i < quantidade; ++i) {
    const auto indice = static_cast<zip_uint64_t>(i);
    zip_stat_t info;
    zip_stat_init(&info);
    // An entry without a name or a size is refused, because the path and limit checks depend on
    // both.
    if (zip_stat_index(zip, indice, 0, &info) != 0 || !(info.valid & ZIP_STAT_NAME) || !(info.valid & ZIP_STAT_SIZE))
      throw EFalhaExtracao(zip_strerror(zip));
    const std::string nome = info.name;
    if (EhLinkSimbolico(zip, indice)) throw EFalhaExtracao("Entrada de link simbólico recusada: " + nome);
    // Taken from the raw name, as CaminhoRelativo drops the trailing separator that marks a
    // folder.
    const bool pasta = nome.back() == '/' || nome.back() == '\\';
    entradas.push_back({indice, CaminhoRelativo(nome), pasta, info.valid & ZIP_STAT_MTIME ? info.mtime : 0, info.size});
    total += info.size;
  }
  // The limits are applied to declared sizes before anything is written. They hold for the real
  // data too, because ExtraiArquivoDaEntrada refuses an entry whose length differs from its
  // declared size.
  ConfereLimites(entradas, total, vTamanhoArquivo, pLimites);

  const TPastaDeExtracao extracao(pPasta);
  pPasso("pasta de extração criada");
  // One buffer of 1 MiB (1 << 20 bytes) is shared by all the entries.
  std::vector<char> bloco(1 << 20);
  for (const TEntrada& entrada : entradas) {
    // Archives need not list their folders, so the parents of a file are created along with it.
    const std::filesystem::path destino = extracao.Caminho() / entrada.Relativo;
    std::error_code erro;
    // Inside a folder only we can write, nothing made here can have been replaced by a link.
    std::filesystem::create_directories(entrada.Pasta ? destino : destino.parent_path(), erro);
    if (erro)
      throw EFalhaExtracao("Não foi possível criar a pasta " + platform::Utf8FromPath(destino) + ": " + erro.message());
    if (!entrada.Pasta) ExtraiArquivoDaEntrada(zip, entrada, destino, bloco);
    pPasso("entrada extraída");
  }
  // The names are collected before `extracao` goes out of scope and removes the temporary folder.
  return MoveParaOLugar(extracao.Caminho(), pPasta, pAntesDeSubstituir, pPasso);
}
