// Download of a package into VERSOES_N and its unpacking there.
#include <cstdio>
#include <filesystem>
#include <memory>

#include "helpers/Util.Funcoes.h"
#include "foundation/Util.LogArquivo.h"
#include "foundation/Util.MarcaEnquanto.h"
#include "platform/Platform.Ascii.h"
#include "platform/Platform.Paths.h"
#include "update/Service.AtualizacaoAutomatica.h"
#include "update/Service.Recursos.h"
#include "Download.Https.h"
#include "Zip.Extracao.h"

namespace {

struct FechaArquivo {
  void operator()(std::FILE* arquivo) const { std::fclose(arquivo); }
};

}  // namespace

bool TAtualizacaoAutomaticaService::RealizaDownload(const std::string& pEndereco) {
  MarcaEnquanto baixando(vRealizandoDownloadVersao);
  try {
    vRecursos.ExtraiDLLsSSL();
    const std::filesystem::path pasta = PastaVersoesNovas();
    const std::string nome = TFuncoes::get().ExtractFileNameFromURL(pEndereco);
    std::error_code erroPasta;
    std::filesystem::create_directories(pasta, erroPasta);
    if (!std::filesystem::is_directory(pasta)) {
      vLog.Erro(this, "Não foi possível criar diretório de novas versões.");
      return false;
    }
    const std::filesystem::path alvo = pasta / nome;
    std::unique_ptr<std::FILE, FechaArquivo> arquivo(std::fopen(alvo.c_str(), "wb"));
    if (!arquivo) throw Exception("Não foi possível criar o arquivo " + alvo.string());

    vLog.Debug(this, "Realizando download do arquivo " + pEndereco);
    try {
      BaixaHttps(pEndereco, arquivo.get(), vOpcoesDownload, [&](int percentual, long long recebidos, long long total) {
        // Worded apart from the download's own lines, which readers of the log look for.
        vLog.Debug(this, "Progresso de " + nome + ": " + std::to_string(percentual) + "% (" +
                             std::to_string(recebidos) + " de " + std::to_string(total) + " bytes).");
      });
    } catch (const std::exception& erro) {
      vLog.Erro(this, std::string("Erro ao realizar download de versão (SSL): ") + erro.what());
      return false;
    }
    if (std::fclose(arquivo.release()) != 0) {
      vLog.Erro(this, "Erro ao realizar download de versão (SSL): Falha ao gravar o arquivo baixado");
      return false;
    }
    vLog.Debug(this, "Download do arquivo " + nome + " concluido.");
    return true;
  } catch (const std::exception& erro) {
    vLog.Erro(this, std::string("Erro ao realizar download de versão: ") + erro.what());
    return false;
  }
}

bool TAtualizacaoAutomaticaService::ExtraiArquivo(const std::string& pCaminhoArquivo,
                                                  const std::string& pPastaDestino, bool pDeletaArquivoZip) {
  try {
    const std::filesystem::path arquivo(pCaminhoArquivo);
    const std::string extensao = platform::AsciiUpper(arquivo.extension().string());
    if (extensao == ".ZIP") {
      TArquivoZip zip(arquivo);
      vLog.Debug(this, "O arquivo " + pCaminhoArquivo + " foi extraído na pasta " + pPastaDestino);
      zip.ExtraiTudo(pPastaDestino);
      if (pDeletaArquivoZip) std::filesystem::remove(arquivo);
      return true;
    }
    // There is no RAR reader: such a package is left where it is.
    if (extensao == ".RAR") return false;

    const std::filesystem::path destino = std::filesystem::path(pPastaDestino) / arquivo.filename();
    // A plain package downloaded into the folder it is copied to is already in place.
    std::error_code mesmo;
    if (std::filesystem::equivalent(arquivo, destino, mesmo)) return true;
    std::filesystem::copy_file(arquivo, destino, std::filesystem::copy_options::overwrite_existing);
    if (const auto data = platform::FileModificationTime(arquivo)) platform::SetFileModificationTime(destino, *data);
    return true;
  } catch (const std::exception& erro) {
    vLog.Erro(this, std::string("Falha ao extrair arquivo. ") + erro.what());
    return false;
  }
}
