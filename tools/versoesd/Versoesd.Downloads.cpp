/*
 * Answers every GET of the download site: a request path is turned into a relative path segment by
 * segment, then served as a file, as a signature computed on the spot, or as a 404. The
 * publications file is consulted per request to learn which fault, if any, the package must show.
 * That fault steers both the body sent for the package and the signature made for its ".sig" name,
 * so the two have to agree on which bytes are served. Bodies are streamed from disk in blocks,
 * except the corrupted archive, which is built whole in memory.
 */
#include "Versoesd.Downloads.h"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <memory>
#include <thread>
#include <vector>

#include "platform/Platform.Files.h"
#include "update/Pacote.Verificacao.h"
#include "platform/Platform.Paths.h"

namespace {

constexpr const char* kPrefixo = "/documentos/";
constexpr std::size_t kBloco = 256 * 1024;

// The explicit length of 2 keeps the NUL in the set of refused characters; without it the literal
// would end at the backslash.
bool SegmentoAceito(const std::string& segmento) {
  return !segmento.empty() && segmento != "." && segmento != ".." &&
         segmento.find_first_of(std::string("\\\0", 2)) == std::string::npos;
}

}  // namespace

std::optional<std::filesystem::path> DocumentoDoCaminho(const std::string& caminho) {
  if (!caminho.starts_with(kPrefixo)) return std::nullopt;
  std::filesystem::path relativo;
  std::size_t inicio = std::string(kPrefixo).size();
  // "/documentos/a/b.zip" gives the segments "a" and "b.zip", and so the relative path a/b.zip. A
  // trailing or doubled slash produces an empty segment, which refuses the whole path.
  for (;;) {
    const std::size_t fim = caminho.find('/', inicio);
    const std::string segmento = caminho.substr(inicio, fim == std::string::npos ? std::string::npos : fim - inicio);
    if (!SegmentoAceito(segmento)) return std::nullopt;
    relativo /= platform::PathFromUtf8(segmento);
    if (fim == std::string::npos) return relativo;
    inicio = fim + 1;
  }
}

namespace {

constexpr auto kPausaParado = std::chrono::milliseconds(100);

// The publication of a file "<descricao>/<nome>" under the documents folder.
std::optional<TPublicacao> PublicacaoDoArquivo(const std::filesystem::path& relativo,
                                               TArquivoPublicacoes& publicacoes) {
  // Exactly one folder level is accepted: "a/b.zip" is looked up, while "b.zip" and "a/c/b.zip"
  // have no publication and are therefore served without a fault.
  if (!relativo.has_parent_path() || relativo.parent_path().has_parent_path()) return std::nullopt;
  return publicacoes.ProcuraArquivo(platform::Utf8FromPath(relativo.parent_path()),
                                    platform::Utf8FromPath(relativo.filename()));
}

// The package's bytes as served with a corrupt entry.
std::string ConteudoCorrompido(const std::filesystem::path& arquivo) {
  // An unreadable file becomes an empty text, which CorrompeEntradaZip hands back unchanged.
  return CorrompeEntradaZip(platform::ReadFileContent(arquivo).value_or(""));
}

// The signature of a published package "<descricao>/<nome>" named by "<descricao>/<nome>.sig",
// over the bytes the site serves for it.
std::optional<std::string> AssinaturaPublicada(const std::filesystem::path& pastaDocumentos,
                                               const std::filesystem::path& relativo, TArquivoPublicacoes& publicacoes,
                                               const TAssinadorPacotes& assinador) {
  const std::string nomeSig = platform::Utf8FromPath(relativo.filename());
  if (!nomeSig.ends_with(".sig")) return std::nullopt;
  // Drops the four characters of ".sig", so "a/b.zip.sig" leads to the package "a/b.zip".
  const std::filesystem::path relativoPacote =
      relativo.parent_path() / platform::PathFromUtf8(nomeSig.substr(0, nomeSig.size() - 4));
  const std::filesystem::path pacote = pastaDocumentos / relativoPacote;
  std::error_code erro;
  if (!std::filesystem::is_regular_file(pacote, erro)) return std::nullopt;
  const std::optional<TPublicacao> publicacao = PublicacaoDoArquivo(relativoPacote, publicacoes);
  if (!publicacao || publicacao->Defeito == TDefeito::SemAssinatura) return std::nullopt;
  // The hash has to cover the bytes as sent. For a corrupted archive that means repeating the same
  // corruption here; hashing the file on disk would make the signature fail as well and hide the
  // fault being tried.
  const std::string sha = publicacao->Defeito == TDefeito::ZipCorrompido ? Sha256DoTexto(ConteudoCorrompido(pacote))
                                                                         : Sha256DoArquivo(pacote);
  // A published "1.2" is signed as "1.2.1", so the signature itself is well formed but does not
  // match the published version.
  const std::string versao =
      publicacao->Defeito == TDefeito::AssinaturaErrada ? publicacao->Versao + ".1" : publicacao->Versao;
  return assinador.Assina(MensagemAssinada(sha, publicacao->Nome, versao, publicacao->Complemento));
}

// Streams the file from disk with its length; a cut or stalled body stops after half of it, and a
// wrong length declares one byte more than there is.
void ServeArquivo(httplib::Response& resposta, const std::filesystem::path& arquivo, std::uintmax_t tamanho,
                  TDefeito defeito) {
  // The provider runs after this function has returned, so the stream and the block buffer are
  // held by shared pointers that live as long as the lambda and its copies.
  auto entrada = std::make_shared<std::ifstream>(arquivo, std::ios::binary);
  const bool cortado = defeito == TDefeito::CorpoCortado || defeito == TDefeito::Parado;
  // For a file of 1001 bytes, a cut or stalled body serves 500 and still declares 1001; a wrong
  // length serves 1001 and declares 1002. In both cases the provider is asked for bytes beyond
  // `servidos`, which is where the fault shows.
  const std::size_t servidos = cortado ? static_cast<std::size_t>(tamanho / 2) : static_cast<std::size_t>(tamanho);
  const std::size_t declarado = static_cast<std::size_t>(tamanho) + (defeito == TDefeito::TamanhoErrado ? 1 : 0);
  resposta.set_content_provider(
      declarado, "application/octet-stream",
      [entrada, servidos, parado = defeito == TDefeito::Parado, bloco = std::make_shared<std::vector<char>>(kBloco)](
          std::size_t posicao, std::size_t quantos, httplib::DataSink& destino) {
        if (posicao >= servidos) {
          if (!parado) return false;  // the connection closes before the declared end
          // Nothing more until the client leaves or the server ends.
          std::this_thread::sleep_for(kPausaParado);
          // Returning true without writing keeps the transfer open, and the provider is called
          // again; the pause above keeps that from becoming a busy loop.
          return destino.is_writable();
        }
        // A read that met the end of the file leaves the stream in a failed state, and reads would
        // keep failing until it is cleared.
        entrada->clear();
        entrada->seekg(static_cast<std::streamoff>(posicao));
        // The smallest of the request, the buffer and the rest of the served part, so that a cut
        // body ends exactly at `servidos`.
        entrada->read(bloco->data(),
                      static_cast<std::streamsize>(std::min({quantos, bloco->size(), servidos - posicao})));
        const std::streamsize lidos = entrada->gcount();
        if (lidos <= 0) return false;  // the file shrank: the transfer is cut short, never padded
        return destino.write(bloco->data(), static_cast<std::size_t>(lidos));
      });
}

}  // namespace

void ConfiguraDownloads(httplib::Server& servidor, std::filesystem::path pastaDocumentos,
                        TArquivoPublicacoes& publicacoes, const TAssinadorPacotes& assinador, TLogArquivo& log) {
  // The folder is moved into the handler, but publications, signer and log are held by reference
  // and must outlive the server.
  servidor.Get(".*", [pastaDocumentos = std::move(pastaDocumentos), &publicacoes, &assinador, &log](
                         const httplib::Request& pedido, httplib::Response& resposta) {
    const std::optional<std::filesystem::path> relativo = DocumentoDoCaminho(pedido.path);
    std::error_code erro;
    const std::filesystem::path arquivo = relativo ? pastaDocumentos / *relativo : std::filesystem::path();
    // Signatures are tried just for names with nothing on disk, so a ".sig" file placed by hand
    // wins over the computed one.
    if (relativo && !std::filesystem::exists(arquivo, erro)) {
      if (const auto assinatura = AssinaturaPublicada(pastaDocumentos, *relativo, publicacoes, assinador)) {
        log.Info("versoesd", "Assinatura de " + pedido.path + " enviada.");
        resposta.set_content(*assinatura, "application/octet-stream");
        return;
      }
    }
    if (!relativo || !std::filesystem::is_regular_file(arquivo, erro)) {
      log.Alerta("versoesd", "Download recusado (404): " + pedido.path);
      resposta.status = 404;
      resposta.set_content("Arquivo não encontrado: " + pedido.path + "\n", "text/plain; charset=utf-8");
      return;
    }
    const std::uintmax_t tamanho = std::filesystem::file_size(arquivo, erro);
    // Opening the file once here lets an unreadable one be answered with 500; inside the provider
    // it would be too late to change the status.
    if (erro || !std::ifstream(arquivo, std::ios::binary)) {
      log.Erro("versoesd", "Não foi possível ler " + platform::Utf8FromPath(arquivo) + " para o download.");
      resposta.status = 500;
      return;
    }
    const std::optional<TPublicacao> publicacao = PublicacaoDoArquivo(*relativo, publicacoes);
    const TDefeito defeito = publicacao ? publicacao->Defeito : TDefeito::Nenhum;
    log.Info("versoesd", "Download de " + pedido.path + " (" + std::to_string(tamanho) + " bytes)" +
                             (defeito == TDefeito::Nenhum ? "" : ", com o defeito " + NomeDoDefeito(defeito)) + ".");
    if (defeito == TDefeito::ZipCorrompido)
      resposta.set_content(ConteudoCorrompido(arquivo), "application/octet-stream");
    else
      ServeArquivo(resposta, arquivo, tamanho, defeito);
  });
}
