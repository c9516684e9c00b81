// Download of a package into VERSOES_N, its checks and its unpacking there.
#include <cstdio>
#include <filesystem>
#include <memory>
#include <utility>

#include "foundation/Util.Funcoes.Arquivos.h"
#include "foundation/Util.LogArquivo.h"
#include "foundation/Util.MarcaEnquanto.h"
#include "platform/Platform.Ascii.h"
#include "platform/Platform.Files.h"
#include "platform/Platform.Paths.h"
#include "platform/Platform.PrivateFiles.h"
#include "update/Pacote.Verificacao.h"
#include "update/Service.AtualizacaoAutomatica.h"
#include "update/Service.Recursos.h"
#include "Download.Https.h"
#include "Pacote.Ficha.h"
#include "Zip.Extracao.h"

namespace {

namespace fs = std::filesystem;

// Ceiling for the ".sig" download, which is held in memory; a valid signature has just 64 bytes.
constexpr std::uint64_t kTamanhoMaximoAssinatura = 4096;

struct FechaArquivo {
  void operator()(std::FILE* arquivo) const { std::fclose(arquivo); }
};

// A file that goes unless it was kept.
class TArquivoTemporario {
 public:
  explicit TArquivoTemporario(fs::path pCaminho) : vCaminho(std::move(pCaminho)) {}
  ~TArquivoTemporario() {
    std::error_code ignorado;
    if (!vCaminho.empty()) fs::remove(vCaminho, ignorado);
  }
  TArquivoTemporario(const TArquivoTemporario&) = delete;
  TArquivoTemporario& operator=(const TArquivoTemporario&) = delete;
  // Gives up ownership: the path is emptied, so the destructor has nothing to delete, and the
  // caller receives it and answers for the file.
  fs::path Mantem() { return std::exchange(vCaminho, {}); }

 private:
  fs::path vCaminho;
};

// The record of a file about to be replaced goes first: a crash in between leaves a file without
// record, which is never installed, rather than a new file under the old one's record.
void RemoveFicha(const fs::path& pArquivo) {
  std::error_code ignorado;
  fs::remove(CaminhoFicha(pArquivo), ignorado);
}

}  // namespace

// Downloads into a uniquely named ".baixando-" file in VERSOES_N, so a partial download never
// stands under the package's own name. Failures are logged and give an empty result; on success
// the caller owns the file and must move or delete it.
std::optional<fs::path> TAtualizacaoAutomaticaService::BaixaParaTemporario(const std::string& pEndereco) {
  MarcaEnquanto baixando(vRealizandoDownloadVersao);
  try {
    vRecursos.ExtraiDLLsSSL();
    const fs::path pasta = platform::PathFromUtf8(PastaVersoesNovas());
    const std::string nome = TFuncoesArquivos().ExtractFileNameFromURL(pEndereco);
    std::error_code erroPasta;
    // The folder text ends in a separator, so the first parent_path only strips that:
    // "x/VERSOES_N/" becomes "x/VERSOES_N", and the second gives "x". The outer folders are
    // created here, and VERSOES_N itself by the private-folder call, whose result decides whether
    // to go on.
    fs::create_directories(pasta.parent_path().parent_path(), erroPasta);
    if (!platform::CreatePrivateFolder(pasta.parent_path())) {
      vLog.Erro(this, "Não foi possível criar diretório de novas versões.");
      return std::nullopt;
    }
    // The name from the address serves only the messages and this test, but the callers need one
    // for the final file, so an address without it is refused before anything is transferred.
    if (nome.empty())
      throw Exception("Não foi possível criar o arquivo " +
                      platform::Utf8FromPath(pasta / platform::PathFromUtf8(nome)));
    fs::path caminho;
    std::unique_ptr<std::FILE, FechaArquivo> arquivo(platform::CreateUniqueFile(pasta, ".baixando-", caminho));
    if (!arquivo)
      throw Exception("Não foi possível criar o arquivo " +
                      platform::Utf8FromPath(pasta / platform::PathFromUtf8(nome)));
    TArquivoTemporario temporario(caminho);
    Passo("temporário do download criado");

    vLog.Debug(this, "Realizando download do arquivo " + pEndereco);
    try {
      BaixaHttps(pEndereco, arquivo.get(), vOpcoesDownload, [&](int percentual, long long recebidos, long long total) {
        // Worded apart from the download's own lines, which readers of the log look for.
        vLog.Debug(this, "Progresso de " + nome + ": " + std::to_string(percentual) + "% (" +
                             std::to_string(recebidos) + " de " + std::to_string(total) + " bytes).");
      });
    } catch (const std::exception& erro) {
      vLog.Erro(this, std::string("Erro ao realizar download de versão (SSL): ") + erro.what());
      return std::nullopt;
    }
    // Closed by hand because the smart pointer would discard the result: buffered bytes may be
    // written only at this point, and a full disk would otherwise pass for a complete download.
    if (std::fclose(arquivo.release()) != 0) {
      vLog.Erro(this, "Erro ao realizar download de versão (SSL): Falha ao gravar o arquivo baixado");
      return std::nullopt;
    }
    Passo("download gravado");
    vLog.Debug(this, "Download do arquivo " + nome + " concluido.");
    return temporario.Mantem();
  } catch (const std::exception& erro) {
    vLog.Erro(this, std::string("Erro ao realizar download de versão: ") + erro.what());
    return std::nullopt;
  }
}

// Downloads and puts the file in VERSOES_N under the name taken from the address. It checks no
// signature and writes no record, unlike PreparaPacote.
bool TAtualizacaoAutomaticaService::RealizaDownload(const std::string& pEndereco) {
  const std::optional<fs::path> baixado = BaixaParaTemporario(pEndereco);
  if (!baixado) return false;
  // Takes over the file the download handed back, so a rename that fails below also deletes it.
  TArquivoTemporario temporario(*baixado);
  const fs::path alvo = platform::PathFromUtf8(PastaVersoesNovas()) /
                        platform::PathFromUtf8(TFuncoesArquivos().ExtractFileNameFromURL(pEndereco));
  RemoveFicha(alvo);
  std::error_code erro;
  fs::rename(*baixado, alvo, erro);
  if (erro) {
    vLog.Erro(this, "Erro ao realizar download de versão: " + platform::Utf8FromPath(alvo) + ": " + erro.message());
    return false;
  }
  temporario.Mantem();
  Passo("download no lugar");
  return true;
}

// Checked in this order, each refusal one ERRO line: the signature when a key is set, then the
// archive unpacked whole; then a record is written beside each file it placed. A refused package
// leaves VERSOES_N as it was.
bool TAtualizacaoAutomaticaService::PreparaPacote(const ArquivoItem& pItem, const std::string& pComplemento,
                                                  const std::string& pEndereco, const fs::path& pBaixado) {
  // Owns the download from here on: a refused package is deleted, and so is a ZIP once it is
  // unpacked, since only the branch for other packages calls Mantem.
  TArquivoTemporario temporario(pBaixado);
  // Comes before the unpacking so that, with a key set, no archive is opened until its signature
  // matches. Without a key no signature is fetched.
  if (!vOpcoesDownload.ChavePublica.empty() && !ConfereAssinatura(pEndereco, pBaixado, pItem, pComplemento))
    return false;
  const fs::path pasta = platform::PathFromUtf8(PastaVersoesNovas());
  // The extension comes from the published name, as the temporary file has a generated one. Upper
  // case makes "app.zip" and "APP.ZIP" alike.
  const std::string extensao =
      platform::AsciiUpper(platform::Utf8FromPath(platform::PathFromUtf8(pItem.nome).extension()));
  std::vector<std::string> colocados;
  if (extensao == ".ZIP") {
    vLog.Debug(this, "O arquivo " + platform::Utf8FromPath(pasta / platform::PathFromUtf8(pItem.nome)) +
                         " foi extraído na pasta " + platform::Utf8FromPath(pasta));
    const auto extraidos = ExtraiZip(pBaixado, pasta);
    if (!extraidos) return false;
    colocados = *extraidos;
  } else {
    RemoveFicha(pasta / platform::PathFromUtf8(pItem.nome));
    Passo("registro anterior removido");
    fs::rename(temporario.Mantem(), pasta / platform::PathFromUtf8(pItem.nome));
    Passo("pacote no lugar");
    // There is no RAR reader: such a package is left where it is, not ready.
    if (extensao == ".RAR") return false;
    colocados = {pItem.nome};
  }
  for (const std::string& nome : colocados) {
    const fs::path arquivo = pasta / platform::PathFromUtf8(nome);
    // symlink_status does not follow links, so folders and links among the placed names get no
    // record.
    if (!fs::is_regular_file(fs::symlink_status(arquivo))) continue;
    // Size and digest are those of the file now in place, not of the package, because the
    // installation later checks that file against them. All the files of one ZIP share the
    // package's complement, version and address.
    GravaFicha(arquivo, {pComplemento, pItem.versao, fs::file_size(arquivo), Sha256DoArquivo(arquivo), pEndereco});
    Passo("registro gravado");
  }
  return true;
}

// Fetches the signature from the package's address plus ".sig" ("app.zip" gives "app.zip.sig") and
// checks it as raw bytes, so one stored as text would have the wrong size. Anything that raises
// here, be it a failed download, an unreadable file or a malformed key, refuses the package just
// as a wrong signature does.
bool TAtualizacaoAutomaticaService::ConfereAssinatura(const std::string& pEndereco, const fs::path& pArquivo,
                                                      const ArquivoItem& pItem, const std::string& pComplemento) {
  std::string motivo;
  try {
    const std::string assinatura = BaixaHttpsEmMemoria(pEndereco + ".sig", vOpcoesDownload, kTamanhoMaximoAssinatura);
    if (AssinaturaConfere(vOpcoesDownload.ChavePublica,
                          MensagemAssinada(Sha256DoArquivo(pArquivo), pItem.nome, pItem.versao, pComplemento),
                          assinatura)) {
      vLog.Debug(this, "Assinatura do pacote " + pItem.nome + " conferida.");
      return true;
    }
    motivo = "a assinatura não confere";
  } catch (const std::exception& erro) {
    motivo = erro.what();
  }
  vLog.Erro(this, "Pacote " + pItem.nome + " recusado: assinatura inválida ou ausente (" + motivo + ").");
  return false;
}

// Unpacks under the size, entry-count and expansion limits of the download options and returns the
// names placed. An empty optional means failure, already logged, whereas an empty list would be an
// archive that placed nothing.
std::optional<std::vector<std::string>> TAtualizacaoAutomaticaService::ExtraiZip(const fs::path& pArquivo,
                                                                                 const fs::path& pPastaDestino) {
  try {
    TArquivoZip zip(pArquivo);
    return zip.ExtraiTudo(
        pPastaDestino,
        {vOpcoesDownload.TamanhoMaximoExtraido, vOpcoesDownload.MaximoEntradas, vOpcoesDownload.ExpansaoMaxima},
        [this](const fs::path& pSubstituido) {
          // Drops the old record before its file is replaced, so that the new content never stands
          // beside a record describing the old.
          RemoveFicha(pSubstituido);
          Passo("registro anterior removido");
        },
        [this](std::string_view pPasso) { Passo(pPasso); });
  } catch (const std::exception& erro) {
    vLog.Erro(this, std::string("Falha ao extrair arquivo. ") + erro.what());
    return std::nullopt;
  }
}

// Unpacks a ZIP or copies any other package into the folder, returning true once the content is
// there. It neither checks a signature nor writes records, and pDeletaArquivoZip has no effect on
// packages that are not ZIPs.
bool TAtualizacaoAutomaticaService::ExtraiArquivo(const std::string& pCaminhoArquivo, const std::string& pPastaDestino,
                                                  bool pDeletaArquivoZip) {
  try {
    const fs::path arquivo = platform::PathFromUtf8(pCaminhoArquivo);
    const std::string extensao = platform::AsciiUpper(platform::Utf8FromPath(arquivo.extension()));
    if (extensao == ".ZIP") {
      vLog.Debug(this, "O arquivo " + pCaminhoArquivo + " foi extraído na pasta " + pPastaDestino);
      if (!ExtraiZip(arquivo, platform::PathFromUtf8(pPastaDestino))) return false;
      // Reached only after a successful extraction, so a package that failed to unpack stays
      // available.
      if (pDeletaArquivoZip) fs::remove(arquivo);
      return true;
    }
    // There is no RAR reader: such a package is left where it is.
    if (extensao == ".RAR") return false;

    const fs::path destino = platform::PathFromUtf8(pPastaDestino) / arquivo.filename();
    // A plain package downloaded into the folder it is copied to is already in place.
    std::error_code mesmo;
    // With the error_code form, a destination that does not exist yet counts as "not the same"
    // instead of raising, and the copy goes ahead.
    if (fs::equivalent(arquivo, destino, mesmo)) return true;
    platform::CopyFileReplacing(arquivo, destino);
    // The original date is carried over because executables are compared by modification date: a
    // copy dated now would look newer than it is.
    if (const auto data = platform::FileModificationTime(arquivo)) platform::SetFileModificationTime(destino, *data);
    return true;
  } catch (const std::exception& erro) {
    vLog.Erro(this, std::string("Falha ao extrair arquivo. ") + erro.what());
    return false;
  }
}
