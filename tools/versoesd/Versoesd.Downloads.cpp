#include "Versoesd.Downloads.h"

#include <fstream>
#include <memory>
#include <vector>

#include "update/Pacote.Verificacao.h"

namespace {

constexpr const char* kPrefixo = "/documentos/";
constexpr std::size_t kBloco = 256 * 1024;

bool SegmentoAceito(const std::string& segmento) {
  return !segmento.empty() && segmento != "." && segmento != ".." &&
         segmento.find_first_of(std::string("\\\0", 2)) == std::string::npos;
}

}  // namespace

std::optional<std::filesystem::path> DocumentoDoCaminho(const std::string& caminho) {
  if (!caminho.starts_with(kPrefixo)) return std::nullopt;
  std::filesystem::path relativo;
  std::size_t inicio = std::string(kPrefixo).size();
  for (;;) {
    const std::size_t fim = caminho.find('/', inicio);
    const std::string segmento = caminho.substr(inicio, fim == std::string::npos ? std::string::npos : fim - inicio);
    if (!SegmentoAceito(segmento)) return std::nullopt;
    relativo /= segmento;
    if (fim == std::string::npos) return relativo;
    inicio = fim + 1;
  }
}

namespace {

// The signature of a published package "<descricao>/<nome>" named by "<descricao>/<nome>.sig".
std::optional<std::string> AssinaturaPublicada(const std::filesystem::path& pastaDocumentos,
                                               const std::filesystem::path& relativo, TArquivoPublicacoes& publicacoes,
                                               const TAssinadorPacotes& assinador) {
  const std::string nomeSig = relativo.filename().string();
  if (!nomeSig.ends_with(".sig") || relativo.parent_path().has_parent_path()) return std::nullopt;
  const std::string nome = nomeSig.substr(0, nomeSig.size() - 4);
  const std::filesystem::path pacote = pastaDocumentos / relativo.parent_path() / nome;
  std::error_code erro;
  if (!std::filesystem::is_regular_file(pacote, erro)) return std::nullopt;
  const std::optional<TPublicacao> publicacao = publicacoes.ProcuraArquivo(relativo.parent_path().string(), nome);
  if (!publicacao) return std::nullopt;
  return assinador.Assina(MensagemAssinada(Sha256DoArquivo(pacote), nome, publicacao->Versao));
}

}  // namespace

void ConfiguraDownloads(httplib::Server& servidor, std::filesystem::path pastaDocumentos,
                        TArquivoPublicacoes& publicacoes, const TAssinadorPacotes& assinador, TLogArquivo& log) {
  servidor.Get(".*", [pastaDocumentos = std::move(pastaDocumentos), &publicacoes, &assinador, &log](
                         const httplib::Request& pedido, httplib::Response& resposta) {
    const std::optional<std::filesystem::path> relativo = DocumentoDoCaminho(pedido.path);
    std::error_code erro;
    const std::filesystem::path arquivo = relativo ? pastaDocumentos / *relativo : std::filesystem::path();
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
    auto entrada = std::make_shared<std::ifstream>(arquivo, std::ios::binary);
    const std::uintmax_t tamanho = std::filesystem::file_size(arquivo, erro);
    if (!*entrada || erro) {
      log.Erro("versoesd", "Não foi possível ler " + arquivo.string() + " para o download.");
      resposta.status = 500;
      return;
    }
    log.Info("versoesd", "Download de " + pedido.path + " (" + std::to_string(tamanho) + " bytes).");
    resposta.set_content_provider(static_cast<std::size_t>(tamanho), "application/octet-stream",
                                  [entrada, bloco = std::make_shared<std::vector<char>>(kBloco)](
                                      std::size_t posicao, std::size_t quantos, httplib::DataSink& destino) {
                                    entrada->clear();
                                    entrada->seekg(static_cast<std::streamoff>(posicao));
                                    entrada->read(bloco->data(),
                                                  static_cast<std::streamsize>(std::min(quantos, bloco->size())));
                                    const std::streamsize lidos = entrada->gcount();
                                    if (lidos <= 0)
                                      return false;  // the file shrank: the transfer is cut short, never padded
                                    return destino.write(bloco->data(), static_cast<std::size_t>(lidos));
                                  });
  });
}
