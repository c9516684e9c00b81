#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <prometheus/collectable.h>
#include <prometheus/counter.h>
#include <prometheus/family.h>
#include <prometheus/gauge.h>
#include <prometheus/histogram.h>
#include <prometheus/registry.h>

#include "Interface.Ouvinte.h"
#include "foundation/Util.Clock.h"

// A certificate's expiry as the status answer gives it ("dd/mm/yyyy") as a Unix time: the start of
// that day in UTC, a few hours before the day ends in Brazil, so that an alert comes early rather
// than late. Empty when the text is no such date.
std::optional<double> VencimentoCertificadoUnix(std::string_view pTexto);

// A version of up to four numbers ("2.5.1.143", each below 10000) as one number that orders the
// versions as they are ordered, so that a rule can find the chain's newest; empty for any other text.
std::optional<double> NumeroVersao(std::string_view pVersao);

// Who this shop is, as every series says.
struct TIdentidadeMetricas {
  std::string Loja;         // the shop's name, a label of every series
  std::string VersaoOriel;  // this Oriel's version
  // The running issuer's version, asked when the issuer comes to answer and after it was updated;
  // an empty text (it did not say) is asked again at the next check.
  std::function<std::string()> VersaoEmissor;
};

// One shop's facts as Prometheus series, kept from what Oriel's controllers tell: the issuer's
// state, its branches, the versions, the updates and the starts. A series appears with the first
// event that gives it a value, so that the update run and the supervising Oriel, each writing a
// file of its own into one folder, never write the same series. Safe from any thread.
class TMetricasOriel final : public IOuvinteOriel, public prometheus::Collectable {
 public:
  TMetricasOriel(TIdentidadeMetricas pIdentidade, const Clock& pRelogio);

  void StatusVerificado(const TVerificacaoStatus& pVerificacao) override;
  void EmissorIniciadoPeloOriel() override;
  void AtualizacaoConcluida(const TAtualizacaoConcluida& pAtualizacao) override;

  std::vector<prometheus::MetricFamily> Collect() const override;
  // Every series in Prometheus's text format.
  std::string Texto() const;

 private:
  void VersaoConhecida(const std::string& pProduto, const std::string& pVersao);
  void RegistraFiliais(const std::vector<TDadosStatusFilial>& pFiliais);
  double AgoraUnix() const;

  TIdentidadeMetricas vIdentidade;
  const Clock& vRelogio;
  mutable std::mutex vMutex;

  std::shared_ptr<prometheus::Registry> vRegistro;
  prometheus::Family<prometheus::Gauge>& vEmissorAtivo;
  prometheus::Family<prometheus::Gauge>& vUltimaResposta;
  prometheus::Family<prometheus::Counter>& vInicios;
  prometheus::Family<prometheus::Histogram>& vDuracaoVerificacao;
  prometheus::Family<prometheus::Gauge>& vVersaoInfo;
  prometheus::Family<prometheus::Gauge>& vVersaoNumero;
  prometheus::Family<prometheus::Counter>& vAtualizacoes;
  prometheus::Family<prometheus::Gauge>& vUltimoDesfecho;
  prometheus::Family<prometheus::Gauge>& vUltimaAtualizacao;

  // The branches as last answered, in a registry of their own, made anew at each answer, so that
  // a branch the issuer no longer reports leaves no series behind.
  std::shared_ptr<prometheus::Registry> vFiliais;

  bool vEmissorRespondia = false;
  bool vVersaoEmissorPendente = true;
  // By product: the version known and its info series.
  std::map<std::string, std::pair<std::string, prometheus::Gauge*>> vVersoes;
};
