#pragma once

#include <filesystem>
#include <memory>
#include <mutex>
#include <string>

#include "Interface.Ouvinte.h"
#include "Model.Metricas.h"
#include "Service.Metricas.Endereco.h"
#include "foundation/Util.Implantacao.h"

class TLogArquivo;

// The file the supervising Oriel writes, and the one an update run writes beside it.
inline constexpr const char* kArquivoMetricas = "veltra_nfce.prom";
inline constexpr const char* kArquivoMetricasAtualizacao = "veltra_nfce_atualizacao.prom";

struct TOpcoesPublicacaoMetricas {
  std::filesystem::path Pasta;  // the textfile collector's folder; empty: no file
  std::string NomeArquivo = kArquivoMetricas;
  std::string Endereco;  // loopback host:port; empty: not served
};

// Publishes one shop's metrics for its Prometheus agent: after every event it takes, the text file
// that the node exporter's (or windows_exporter's) textfile collector reads is replaced whole, so a
// scrape never sees half of it; optionally the same series are served on a loopback address.
// A file that cannot be written is told once in an ERRO line, and again only after it was written.
class TPublicacaoMetricas final : public IOuvinteOriel {
 public:
  TPublicacaoMetricas(std::shared_ptr<TMetricasOriel> pMetricas, TOpcoesPublicacaoMetricas pOpcoes, TLogArquivo& pLog);

  void StatusVerificado(const TVerificacaoStatus& pVerificacao) override;
  void EmissorIniciadoPeloOriel() override;
  void AtualizacaoConcluida(const TAtualizacaoConcluida& pAtualizacao) override;

  // The endpoint's port; 0 when it serves nothing.
  int PortaEndereco() const { return vEndereco ? vEndereco->Porta() : 0; }

 private:
  void Grava();

  std::shared_ptr<TMetricasOriel> vMetricas;
  std::filesystem::path vArquivo;
  TLogArquivo& vLog;
  std::unique_ptr<TEnderecoMetricas> vEndereco;
  std::mutex vGravacao;  // one writer at a time, so the last event's text is the one left
  bool vFalhaAvisada = false;
};

// The publication that the deployment settings ask for ([MONITORAMENTO]), into `pNomeArquivo`;
// none when they set neither a folder nor an address. The shop is the host name unless they name it.
std::unique_ptr<TPublicacaoMetricas> PublicacaoMetricasDaImplantacao(const TImplantacao::Monitoramento& pMonitoramento,
                                                                     const std::string& pNomeArquivo,
                                                                     TIdentidadeMetricas pIdentidade,
                                                                     const Clock& pRelogio, TLogArquivo& pLog);
