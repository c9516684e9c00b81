/*
 * Passes each event on to the metrics object and then rewrites the text file from it, while an
 * optional endpoint serves the same object. The series are updated before the write, so what a
 * failed write left out comes with the next one that succeeds. The factory at the end decides from
 * the deployment settings whether there is a publication at all.
 */
#include "Service.Metricas.Publicacao.h"

#include <exception>

#include "foundation/Util.LogArquivo.h"
#include "platform/Platform.Files.h"
#include "platform/Platform.Machine.h"

namespace {

// Read by the exporter's account; nothing in it is secret.
constexpr auto kPermissoesArquivo = std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                                    std::filesystem::perms::group_read | std::filesystem::perms::others_read;

}  // namespace

// An empty folder must leave vArquivo empty: joined with the name it would be a relative path,
// written to the working directory.
TPublicacaoMetricas::TPublicacaoMetricas(std::shared_ptr<TMetricasOriel> pMetricas, TOpcoesPublicacaoMetricas pOpcoes,
                                         TLogArquivo& pLog)
    : vMetricas(std::move(pMetricas)),
      vArquivo(pOpcoes.Pasta.empty() ? std::filesystem::path() : pOpcoes.Pasta / pOpcoes.NomeArquivo),
      vLog(pLog) {
  // Takes vMetricas, since pMetricas was already moved from.
  if (!pOpcoes.Endereco.empty()) vEndereco = std::make_unique<TEnderecoMetricas>(pOpcoes.Endereco, vMetricas, pLog);
}

void TPublicacaoMetricas::StatusVerificado(const TVerificacaoStatus& pVerificacao) {
  vMetricas->StatusVerificado(pVerificacao);
  Grava();
}

void TPublicacaoMetricas::EmissorIniciadoPeloOriel() {
  vMetricas->EmissorIniciadoPeloOriel();
  Grava();
}

void TPublicacaoMetricas::AtualizacaoConcluida(const TAtualizacaoConcluida& pAtualizacao) {
  vMetricas->AtualizacaoConcluida(pAtualizacao);
  Grava();
}

void TPublicacaoMetricas::Grava() {
  if (vArquivo.empty()) return;
  // The text is made under the lock: taken before it, an older text could be written after a newer
  // one. The lock also guards vFalhaAvisada.
  std::lock_guard trava(vGravacao);
  try {
    platform::ReplaceFileContent(vArquivo, vMetricas->Texto(), kPermissoesArquivo);
    vFalhaAvisada = false;
  } catch (const std::exception& e) {
    if (vFalhaAvisada) return;
    vFalhaAvisada = true;
    vLog.Erro("TPublicacaoMetricas", std::string("Métricas não gravadas: ") + e.what());
  }
}

std::unique_ptr<TPublicacaoMetricas> PublicacaoMetricasDaImplantacao(const TImplantacao::Monitoramento& pMonitoramento,
                                                                     const std::string& pNomeArquivo,
                                                                     TIdentidadeMetricas pIdentidade,
                                                                     const Clock& pRelogio, TLogArquivo& pLog) {
  if (pMonitoramento.PastaMetricas.empty() && pMonitoramento.EnderecoMetricas.empty()) return nullptr;
  // Replaces whatever shop name the caller put in pIdentidade.
  pIdentidade.Loja = pMonitoramento.Loja.empty() ? platform::HostName() : pMonitoramento.Loja;
  return std::make_unique<TPublicacaoMetricas>(
      std::make_shared<TMetricasOriel>(std::move(pIdentidade), pRelogio),
      TOpcoesPublicacaoMetricas{pMonitoramento.PastaMetricas, pNomeArquivo, pMonitoramento.EnderecoMetricas}, pLog);
}
