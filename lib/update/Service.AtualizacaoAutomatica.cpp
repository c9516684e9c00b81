/*
 * Asks the version service whether a newer package exists for a product, filters the answer
 * against the local version and the recorded ones, and can download and prepare the package.
 * VerificaAtualizacao drives this, and its outcome is left in three flags that LimpaResultados
 * resets at the start, not in a return value. The folders VERSOES_N and VERSOES_OLD are derived
 * from one mutex-guarded local path. Names received from the service are validated before they
 * enter an address or a file path. A second mutex guards the callback that is told of each stage.
 */
#include "update/Service.AtualizacaoAutomatica.h"

#include <algorithm>
#include <filesystem>

#include "foundation/Util.Funcoes.Arquivos.h"
#include "foundation/Util.LogArquivo.h"
#include "foundation/Util.MarcaEnquanto.h"
#include "platform/Platform.PrivateFiles.h"
#include "update/Service.Recursos.h"
#include "Pacote.Ficha.h"
#include "Versoes.Instaladas.h"
#include "platform/Platform.Paths.h"

namespace {

// Serves both folder paths and the download address, so only "/" counts as a separator. Empty
// input becomes "/".
std::string ComSeparadorFinal(std::string pCaminho) {
  if (pCaminho.empty() || pCaminho.back() != '/') pCaminho += '/';
  return pCaminho;
}

// One path segment of letters, digits, ".", "_" and "-", and not "." or "..".
void ValidaSegmento(const std::string& pTexto, const std::string& pErro) {
  // ".." is refused anywhere, not just as the whole text: "app-1.2.bin" passes, "a..b" and "a/b"
  // do not. The explicit ASCII ranges keep the result independent of the locale, and bytes of
  // accented letters fail.
  const bool seguro = !pTexto.empty() && pTexto != "." && pTexto != ".." && pTexto.find("..") == std::string::npos &&
                      std::all_of(pTexto.begin(), pTexto.end(), [](unsigned char c) {
                        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' ||
                               c == '_' || c == '-';
                      });
  if (!seguro) throw Exception(pErro + pTexto);
}

}  // namespace

TAtualizacaoAutomaticaService::TAtualizacaoAutomaticaService(TEnderecosAtualizacao pEnderecos,
                                                             TOpcoesDownload pOpcoesDownload,
                                                             TFabricaProxyVersao pFabricaProxy,
                                                             TRecursosService& pRecursos,
                                                             std::string pCaminhoPastaLocal, TLogArquivo& pLog)
    : vEnderecos(std::move(pEnderecos)),
      vOpcoesDownload(std::move(pOpcoesDownload)),
      vFabricaProxy(std::move(pFabricaProxy)),
      vRecursos(pRecursos),
      vLog(pLog),
      vCaminhoPastaLocal(ComSeparadorFinal(std::move(pCaminhoPastaLocal))) {}

// Returns a copy made under the lock, so a caller can go on using its string while another thread
// changes the path.
std::string TAtualizacaoAutomaticaService::CaminhoPastaLocal() const {
  std::lock_guard trava(vCaminhoMutex);
  return vCaminhoPastaLocal;
}

// Stores the path as given, unlike the constructor, which adds a missing separator. Callers must
// end it in a separator because the folder names are appended directly.
void TAtualizacaoAutomaticaService::SetCaminhoPastaLocal(std::string pCaminho) {
  std::lock_guard trava(vCaminhoMutex);
  vCaminhoPastaLocal = std::move(pCaminho);
}

std::string TAtualizacaoAutomaticaService::PastaVersoesNovas() const { return CaminhoPastaLocal() + "VERSOES_N/"; }

std::string TAtualizacaoAutomaticaService::PastaVersoesAntigas() const { return CaminhoPastaLocal() + "VERSOES_OLD/"; }

// The flags follow the progress of one check: available, downloaded, ready to install. In
// VerificaAtualizacao each is raised only after the one before it.
void TAtualizacaoAutomaticaService::LimpaResultados() {
  vTemNovaVersaoDisponivel = false;
  vTemNovaVersaoBaixada = false;
  vNovaVersaoBaixadaProntaParaAtualizacao = false;
}

// The folder and the package name become one segment each of the download address and the name
// in VERSOES_N: anything but letters, digits, ".", "_" and "-" could reach another path.
void TAtualizacaoAutomaticaService::ValidaItem(const ArquivoItem& pItem) const {
  ValidaSegmento(pItem.nome, "Nome de pacote inválido: ");
  // An item without a header yields an empty folder name, which fails validation, so
  // VerificaAtualizacao does not reach EnderecoPacote with the folder missing.
  ValidaSegmento(pItem.arquivoCabecalho ? pItem.arquivoCabecalho->descricao : "", "Pasta de pacote inválida: ");
}

// VERSOES_N, and VERSOES_OLD when asked, made owner-only when missing; false with one ERRO line
// when either could be redirected or written by others.
bool TAtualizacaoAutomaticaService::PastasSeguras(bool pComAntigas) {
  std::vector<std::string> pastas{PastaVersoesNovas()};
  if (pComAntigas) pastas.push_back(PastaVersoesAntigas());
  for (const std::string& pasta : pastas) {
    // The text ends in "/", so parent_path only strips that separator: "/opt/app/VERSOES_N/"
    // becomes "/opt/app/VERSOES_N". The folder itself is checked, not the one above it.
    const std::filesystem::path caminho = platform::PathFromUtf8(pasta).parent_path();
    // Creation comes first so that the check below looks at the folder as it stands, new or old.
    // The first folder with a reason against it ends the loop.
    platform::CreatePrivateFolder(caminho);
    const std::string motivo = platform::UnsafeFolderReason(caminho);
    if (!motivo.empty()) {
      vLog.Erro(this, "Atualização recusada: " + motivo + ".");
      return false;
    }
  }
  return true;
}

// A published version is taken only above the one installed last and any refused one; each
// refusal is one DEBUG line.
bool TAtualizacaoAutomaticaService::VersaoAceita(const ArquivoItem& pItem, const std::string& pComplemento) {
  // The complement selects the product's record, so its form is checked before the lookup.
  ValidaSegmento(pComplemento, "Complemento inválido: ");
  const TVersoesProduto versoes = LeVersoesProduto(platform::PathFromUtf8(PastaVersoesAntigas()), pComplemento);
  const TFuncoesArquivos funcoes;
  const int publicada = funcoes.VersaoEmNumero(pItem.versao);
  // An empty record skips its test, so a product with no history is accepted. Equality counts as
  // not newer: with 120 installed and 125 refused, 120 stops here, 125 stops at the next test and
  // 126 is accepted.
  if (!versoes.Instalada.empty() && publicada <= funcoes.VersaoEmNumero(versoes.Instalada)) {
    vLog.Debug(this, "A Versão Web " + pItem.versao + " não é mais nova que a última instalada (" + versoes.Instalada +
                         "). Complemento: " + pComplemento + ".");
    return false;
  }
  if (!versoes.Recusada.empty() && publicada <= funcoes.VersaoEmNumero(versoes.Recusada)) {
    vLog.Debug(this, "A Versão Web " + pItem.versao + " não é mais nova que a versão recusada " + versoes.Recusada +
                         ". Complemento: " + pComplemento + ".");
    return false;
  }
  return true;
}

// With base "base", folder "app" and package "x.bin" the result is "base/app/x.bin"; a base that
// already ends in "/" gets no second one.
std::string TAtualizacaoAutomaticaService::EnderecoPacote(const ArquivoItem& pItem) const {
  const std::string descricao = pItem.arquivoCabecalho ? pItem.arquivoCabecalho->descricao : "";
  return ComSeparadorFinal(vEnderecos.Download) + descricao + "/" + pItem.nome;
}

// Early returns and logged failures leave the flags at the point reached. If PreparaPacote throws,
// for example, the version stays marked as available and downloaded but not as ready.
void TAtualizacaoAutomaticaService::VerificaAtualizacao(int pCodCategoria, const std::string& pVersaoLocal,
                                                        const std::string& pComplemento, bool pRealizarDownload) {
  LimpaResultados();
  MarcaEnquanto verificando(vVerificandoAtualizacao);
  try {
    Etapa(TEtapaAtualizacao::Consulta);
    std::unique_ptr<WebServiceIntegrador> proxy = vFabricaProxy(true, vEnderecos.WSDL);
    if (!proxy) return;
    const std::unique_ptr<ArquivoItem> item = proxy->retornaVersao(pCodCategoria, pComplemento);
    if (!item) return;

    vLog.Debug(
        this, "Versão retornada com sucesso. Versão Web: " + item->versao + ". " + "Complemento: " + item->complemento);
    vLog.Debug(this, "Verificando novas versões: Versão Local: " + pVersaoLocal + " / Versão Web: " + item->versao +
                         ". " + "Complemento: " + item->complemento);
    const TFuncoesArquivos funcoes;
    // Compares the converted numbers, not the texts, and an equal version ends the check.
    if (funcoes.VersaoEmNumero(item->versao) <= funcoes.VersaoEmNumero(pVersaoLocal)) {
      vLog.Debug(this, "A Versão Local é igual ou mais nova que a Versão Web. Complemento: " + item->complemento + ".");
      return;
    }
    Etapa(TEtapaAtualizacao::Preverificacao);
    // Runs before the flag below is raised, so a version already installed or refused is not
    // announced as available.
    if (!VersaoAceita(*item, pComplemento)) return;
    // Raised before the download is decided on, so a call with pRealizarDownload false still
    // reports the new version.
    vTemNovaVersaoDisponivel = true;
    if (!pRealizarDownload) return;

    // Has to precede the address and the download, since both take their names from the service's
    // answer. An invalid name throws and ends the check.
    ValidaItem(*item);
    const std::string endereco = EnderecoPacote(*item);
    vLog.Debug(this, "A Versão Web é mais nova que a Versão Local. Complemento: " + item->complemento +
                         ". Realizando download: " + endereco);
    // Only VERSOES_N is asked for, as the download stage does not need VERSOES_OLD here.
    if (!PastasSeguras(false)) return;
    Etapa(TEtapaAtualizacao::Busca);
    const std::optional<std::filesystem::path> baixado = BaixaParaTemporario(endereco);
    if (!baixado) return;
    vTemNovaVersaoBaixada = true;
    Etapa(TEtapaAtualizacao::Preparo);
    vNovaVersaoBaixadaProntaParaAtualizacao = PreparaPacote(*item, pComplemento, endereco, *baixado);
  } catch (const std::exception& erro) {
    vLog.Erro(this, std::string("Falha ao obter informações de nova versão. Motivo: ") + erro.what() +
                        ". Grupo/Complemento: " + std::to_string(pCodCategoria) + "/" + pComplemento);
  }
}

void TAtualizacaoAutomaticaService::AvisaSeSemAssinatura() {
  if (vOpcoesDownload.ChavePublica.empty())
    vLog.Alerta(this, "Nenhuma chave pública de atualização configurada: os pacotes são verificados somente pelo TLS.");
}

// Replaces the previous callback; passing an empty one turns the notices off, since Etapa tests it
// before calling.
void TAtualizacaoAutomaticaService::AvisaEtapas(TAvisoEtapa pAviso) {
  std::lock_guard trava(vAvisoMutex);
  vAvisoEtapa = std::move(pAviso);
}

void TAtualizacaoAutomaticaService::Etapa(TEtapaAtualizacao pEtapa) const {
  // The lock is held while the callback runs, so it cannot be replaced in the middle of a call. A
  // slow callback delays the check and also any thread waiting in AvisaEtapas.
  std::lock_guard trava(vAvisoMutex);
  if (vAvisoEtapa) vAvisoEtapa(pEtapa);
}

// Looks beside the given executable, not in the shared local folder: for "/opt/app/monitor" it
// reads the record of "/opt/app/VERSOES_N/monitor". No readable record gives an empty product and
// version.
TVersaoAguardando TAtualizacaoAutomaticaService::VersaoAguardando(const std::string& pCaminhoExeLocal) {
  const std::filesystem::path instalado(pCaminhoExeLocal);
  const std::optional<TFichaPacote> ficha = LeFicha(instalado.parent_path() / "VERSOES_N" / instalado.filename());
  return ficha ? TVersaoAguardando{ficha->Produto, ficha->Versao} : TVersaoAguardando{};
}

std::string TAtualizacaoAutomaticaService::VersaoInstalada(const std::string& pComplemento) {
  return LeVersoesProduto(PastaVersoesAntigas(), pComplemento).Instalada;
}
