#include "Zip.Extracao.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <memory>
#include <vector>

#include <zip.h>

#include "platform/Platform.Files.h"
#include "platform/Platform.Paths.h"

namespace {

// The file type bits of a Unix mode, as archives made on Unix record them.
constexpr zip_uint32_t kTipoUnix = 0170000;
constexpr zip_uint32_t kLinkSimbolicoUnix = 0120000;

struct TEntrada {
  zip_uint64_t Indice;
  std::filesystem::path Relativo;
  bool Pasta;
  std::time_t Modificacao;
};

std::string MensagemLibzip(zip_error_t* erro) { return zip_error_strerror(erro); }

// The entry's name as a path inside the destination, or an error when it would leave it.
// Archives made on Windows may separate folders with "\".
std::filesystem::path CaminhoRelativo(const std::string& nome) {
  std::string normalizado = nome;
  for (char& c : normalizado)
    if (c == '\\') c = '/';
  if (normalizado.empty() || normalizado.front() == '/' || normalizado.find(':') != std::string::npos)
    throw EFalhaExtracao("Entrada com caminho absoluto recusada: " + nome);
  std::filesystem::path relativo;
  std::size_t inicio = 0;
  while (inicio <= normalizado.size()) {
    std::size_t fim = normalizado.find('/', inicio);
    if (fim == std::string::npos) fim = normalizado.size();
    const std::string parte = normalizado.substr(inicio, fim - inicio);
    if (parte == "..") throw EFalhaExtracao("Entrada fora da pasta de destino recusada: " + nome);
    if (!parte.empty() && parte != ".") relativo /= platform::PathFromUtf8(parte);  // libzip gives entry names in UTF-8
    inicio = fim + 1;
  }
  if (relativo.empty()) throw EFalhaExtracao("Entrada sem nome recusada: " + nome);
  return relativo;
}

bool EhLinkSimbolico(zip_t* zip, zip_uint64_t indice) {
  zip_uint8_t sistema = 0;
  zip_uint32_t atributos = 0;
  if (zip_file_get_external_attributes(zip, indice, 0, &sistema, &atributos) != 0) return false;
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
  vEstado->Zip = zip_open(platform::Utf8FromPath(pArquivo).c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &codigo);
  if (!vEstado->Zip) {
    zip_error_t erro;
    zip_error_init_with_code(&erro, codigo);
    const std::string mensagem = MensagemLibzip(&erro);
    zip_error_fini(&erro);
    delete vEstado;
    throw EFalhaExtracao("Não foi possível abrir o arquivo " + platform::Utf8FromPath(pArquivo) + ": " + mensagem);
  }
}

TArquivoZip::~TArquivoZip() {
  zip_discard(vEstado->Zip);
  delete vEstado;
}

void TArquivoZip::ExtraiTudo(const std::filesystem::path& pPasta) {
  zip_t* zip = vEstado->Zip;
  const zip_int64_t quantidade = zip_get_num_entries(zip, 0);
  std::vector<TEntrada> entradas;
  for (zip_int64_t i = 0; i < quantidade; ++i) {
    const auto indice = static_cast<zip_uint64_t>(i);
    zip_stat_t info;
    zip_stat_init(&info);
    if (zip_stat_index(zip, indice, 0, &info) != 0 || !(info.valid & ZIP_STAT_NAME))
      throw EFalhaExtracao(zip_strerror(zip));
    const std::string nome = info.name;
    if (EhLinkSimbolico(zip, indice)) throw EFalhaExtracao("Entrada de link simbólico recusada: " + nome);
    const bool pasta = nome.back() == '/' || nome.back() == '\\';
    entradas.push_back({indice, CaminhoRelativo(nome), pasta, info.valid & ZIP_STAT_MTIME ? info.mtime : 0});
  }

  std::vector<char> bloco(1 << 20);
  for (const TEntrada& entrada : entradas) {
    const std::filesystem::path destino = pPasta / entrada.Relativo;
    std::error_code erro;
    std::filesystem::create_directories(entrada.Pasta ? destino : destino.parent_path(), erro);
    if (erro)
      throw EFalhaExtracao("Não foi possível criar a pasta " + platform::Utf8FromPath(destino) + ": " + erro.message());
    if (entrada.Pasta) continue;

    std::unique_ptr<zip_file_t, FechaArquivoZip> origem(zip_fopen_index(zip, entrada.Indice, 0));
    if (!origem) throw EFalhaExtracao(zip_strerror(zip));
    std::filesystem::remove(destino, erro);  // a link or read-only file in the way is replaced, not followed
    std::unique_ptr<std::FILE, FechaArquivo> saida(platform::OpenFileStream(destino, "wb"));
    if (!saida) throw EFalhaExtracao("Não foi possível criar o arquivo " + platform::Utf8FromPath(destino));
    for (;;) {
      const zip_int64_t lidos = zip_fread(origem.get(), bloco.data(), bloco.size());
      if (lidos < 0) throw EFalhaExtracao(zip_file_strerror(origem.get()));
      if (lidos == 0) break;
      if (std::fwrite(bloco.data(), 1, static_cast<std::size_t>(lidos), saida.get()) != static_cast<std::size_t>(lidos))
        throw EFalhaExtracao("Não foi possível gravar o arquivo " + platform::Utf8FromPath(destino));
    }
    if (std::fclose(saida.release()) != 0)
      throw EFalhaExtracao("Não foi possível gravar o arquivo " + platform::Utf8FromPath(destino));
    platform::SetFileModificationTime(destino, std::chrono::system_clock::from_time_t(entrada.Modificacao));
  }
}
