/*
 * Turns the events of the monitor into Prometheus series and hands them out as families or as
 * text. Long-lived series sit in one registry, while the branches get a fresh registry with each
 * answered status check. Events and readers share vMutex, so a reader sees each locked update
 * whole. The issuer's version is asked for only when it may have changed, and outside the lock.
 */
#include "Model.Metricas.h"

#include <charconv>
#include <chrono>
#include <cmath>

#include <prometheus/text_serializer.h>

#include "foundation/Util.DateTime.h"

namespace {

using prometheus::Labels;

constexpr const char* kProdutoEmissor = "issuer";
constexpr const char* kProdutoOriel = "oriel";
constexpr double kSegundosPorDia = 86400.0;

// The issuer's answers take from milliseconds on loopback to the client's time limits.
const prometheus::Histogram::BucketBoundaries kLimitesDuracao{0.01, 0.025, 0.05, 0.1, 0.25, 0.5, 1, 2.5, 5, 10, 30, 60};

// Emission status and environment codes as state sets: one series a state, 1 for the current.
struct TEstado {
  int Codigo;
  const char* Nome;
};
constexpr TEstado kModos[] = {{1, "normal"}, {2, "contingency"}};
constexpr TEstado kAmbientes[] = {{1, "production"}, {2, "homologation"}};

struct TDesfecho {
  TDesfechoAtualizacao Desfecho;
  const char* Nome;
};
constexpr TDesfecho kDesfechos[] = {{TDesfechoAtualizacao::Instalada, "installed"},
                                    {TDesfechoAtualizacao::Recusada, "refused"},
                                    {TDesfechoAtualizacao::Revertida, "rolled_back"},
                                    {TDesfechoAtualizacao::Falhou, "failed"}};

// Any other product name becomes the label as it is.
std::string ProdutoDaAtualizacao(const std::string& pProduto) {
  if (pProduto == "ATUALIZACAO_API") return kProdutoEmissor;
  if (pProduto == "ATUALIZACAO_MNT") return kProdutoOriel;
  return pProduto;
}

// Puts the "loja" label on the whole family, so each series added later carries it without naming
// it. The family returned belongs to the registry and lives no longer than it.
template <class Builder>
auto& Registra(Builder pBuilder, const char* pNome, const char* pAjuda, const std::string& pLoja,
               prometheus::Registry& pRegistro) {
  return pBuilder.Name(pNome).Help(pAjuda).Labels({{"loja", pLoja}}).Register(pRegistro);
}

// A whole number of `pMinimo` to `pMaximo` digits at the start of `pTexto`, which it leaves after it.
std::optional<int> LeNumero(std::string_view& pTexto, std::size_t pMinimo, std::size_t pMaximo) {
  int valor = 0;
  // from_chars stops at the first character that is no digit, but accepts a leading minus, which
  // the check below refuses. On an empty text it reports an error, and that is tested first, so
  // front() is never called on one.
  const auto [fim, erro] = std::from_chars(pTexto.data(), pTexto.data() + pTexto.size(), valor);
  // Counts characters and not the value's digits: "01" counts as two.
  const auto digitos = static_cast<std::size_t>(fim - pTexto.data());
  if (erro != std::errc{} || digitos < pMinimo || digitos > pMaximo || pTexto.front() == '-') return std::nullopt;
  pTexto.remove_prefix(digitos);
  return valor;
}

bool Consome(std::string_view& pTexto, char pSeparador) {
  if (pTexto.empty() || pTexto.front() != pSeparador) return false;
  pTexto.remove_prefix(1);
  return true;
}

}  // namespace

// Accepts day/month/year only, with one or two digits for the day and month, four for the year and
// nothing after it. The result is the start of that day in UTC: "02/01/1970" is one day after the
// epoch and gives 86400.
std::optional<double> VencimentoCertificadoUnix(std::string_view pTexto) {
  const auto dia = LeNumero(pTexto, 1, 2);
  if (!dia || !Consome(pTexto, '/')) return std::nullopt;
  const auto mes = LeNumero(pTexto, 1, 2);
  if (!mes || !Consome(pTexto, '/')) return std::nullopt;
  const auto ano = LeNumero(pTexto, 4, 4);
  if (!ano || !pTexto.empty()) return std::nullopt;
  const auto data = std::chrono::year{*ano} / std::chrono::month(static_cast<unsigned>(*mes)) /
                    std::chrono::day(static_cast<unsigned>(*dia));
  // Refuses days the calendar does not have, such as 31/02.
  if (!data.ok()) return std::nullopt;
  return static_cast<double>(std::chrono::sys_days{data}.time_since_epoch().count()) * kSegundosPorDia;
}

// Reads the parts as digits in base 10000, which is why a part may have four digits at most: a
// longer one would spill into the part before it. For "2.5" the loop gives 2 and then 20005, and
// the two absent parts multiply that by 10000 twice, to 2000500000000.
std::optional<double> NumeroVersao(std::string_view pVersao) {
  double numero = 0;
  int partes = 0;
  while (partes < 4) {
    const auto parte = LeNumero(pVersao, 1, 4);
    // Also refuses an empty text and a dot with no number after it when fewer than four parts were
    // read.
    if (!parte) return std::nullopt;
    numero = numero * 10000 + *parte;
    ++partes;
    if (pVersao.empty()) break;
    if (!Consome(pVersao, '.')) return std::nullopt;
  }
  if (!pVersao.empty()) return std::nullopt;
  // "2.5" and "2.5.0.0" are the same version.
  return numero * std::pow(10000.0, 4 - partes);
}

// The families are registered with vIdentidade.Loja in *vRegistro, so both members must be
// declared before them in the class. The parameter has been moved from by then and must not be
// used for the label.
TMetricasOriel::TMetricasOriel(TIdentidadeMetricas pIdentidade, const Clock& pRelogio)
    : vIdentidade(std::move(pIdentidade)),
      vRelogio(pRelogio),
      vRegistro(std::make_shared<prometheus::Registry>()),
      vEmissorAtivo(Registra(prometheus::BuildGauge(), "veltra_nfce_issuer_up",
                             "1 when the issuer answered the last status check, 0 when it did not.", vIdentidade.Loja,
                             *vRegistro)),
      vUltimaResposta(Registra(prometheus::BuildGauge(), "veltra_nfce_issuer_last_answer_timestamp_seconds",
                               "Unix time of the issuer's last answer to a status check.", vIdentidade.Loja,
                               *vRegistro)),
      vInicios(Registra(prometheus::BuildCounter(), "veltra_nfce_issuer_starts_total",
                        "Starts of a silent issuer by Oriel.", vIdentidade.Loja, *vRegistro)),
      vDuracaoVerificacao(Registra(prometheus::BuildHistogram(), "veltra_nfce_status_check_duration_seconds",
                                   "Time a status check of the issuer took.", vIdentidade.Loja, *vRegistro)),
      vVersaoInfo(Registra(prometheus::BuildGauge(), "veltra_nfce_version_info",
                           "The running version of the issuer and of Oriel, in the label version.", vIdentidade.Loja,
                           *vRegistro)),
      vVersaoNumero(Registra(prometheus::BuildGauge(), "veltra_nfce_version_number",
                             "The running version as one number that orders versions (1.2.3.4: 1000200030004).",
                             vIdentidade.Loja, *vRegistro)),
      vAtualizacoes(Registra(prometheus::BuildCounter(), "veltra_nfce_updates_total", "Updates by product and outcome.",
                             vIdentidade.Loja, *vRegistro)),
      vUltimoDesfecho(Registra(prometheus::BuildGauge(), "veltra_nfce_update_last_outcome",
                               "1 for the outcome of the product's last update, 0 for the others.", vIdentidade.Loja,
                               *vRegistro)),
      vUltimaAtualizacao(Registra(prometheus::BuildGauge(), "veltra_nfce_update_last_timestamp_seconds",
                                  "Unix time the product's last update ended.", vIdentidade.Loja, *vRegistro)),
      vFiliais(std::make_shared<prometheus::Registry>()) {}

double TMetricasOriel::AgoraUnix() const {
  return std::chrono::duration<double>(ToTimePoint(vRelogio.Now()).time_since_epoch()).count();
}

// Works in two locked steps with the version question between them, so another event may be
// recorded while the issuer is being asked.
void TMetricasOriel::StatusVerificado(const TVerificacaoStatus& pVerificacao) {
  bool perguntaVersao = false;
  {
    std::lock_guard trava(vMutex);
    // Add returns the existing series when the labels are already known, so repeated checks update
    // one series instead of adding more.
    vEmissorAtivo.Add({}).Set(pVerificacao.EmissorRespondeu ? 1 : 0);
    vDuracaoVerificacao.Add({}, kLimitesDuracao).Observe(std::chrono::duration<double>(pVerificacao.Duracao).count());
    VersaoConhecida(kProdutoOriel, vIdentidade.VersaoOriel);
    if (pVerificacao.EmissorRespondeu) {
      vUltimaResposta.Add({}).Set(AgoraUnix());
      // While the issuer is silent its branches keep their last answer; the up series tells so.
      RegistraFiliais(pVerificacao.Filiais);
      // The version is asked for when the issuer answers after a silence, or when an earlier
      // question or an update left it pending. A steady run of answered checks asks nothing more.
      // The function itself may be empty, and then no version is ever asked for.
      perguntaVersao = (!vEmissorRespondia || vVersaoEmissorPendente) && vIdentidade.VersaoEmissor;
    }
    // Must come after the test above, which needs the outcome of the previous check.
    vEmissorRespondia = pVerificacao.EmissorRespondeu;
  }
  if (!perguntaVersao) return;
  // Asked without holding the series: a slow answer keeps no reader waiting.
  const std::string versao = vIdentidade.VersaoEmissor();
  std::lock_guard trava(vMutex);
  // An empty answer leaves the question pending for the next answered check, and the version shown
  // so far stays.
  vVersaoEmissorPendente = versao.empty();
  if (!versao.empty()) VersaoConhecida(kProdutoEmissor, versao);
}

// Builds the branch series anew, so that a branch missing from the latest answer disappears
// instead of keeping old values. The caller must hold vMutex.
void TMetricasOriel::RegistraFiliais(const std::vector<TDadosStatusFilial>& pFiliais) {
  auto filiais = std::make_shared<prometheus::Registry>();
  const std::string& loja = vIdentidade.Loja;
  auto& modo = Registra(prometheus::BuildGauge(), "veltra_nfce_branch_mode",
                        "1 for the branch's emission mode (normal, contingency), 0 for the other.", loja, *filiais);
  auto& ambiente =
      Registra(prometheus::BuildGauge(), "veltra_nfce_branch_environment",
               "1 for the branch's environment (production, homologation), 0 for the other.", loja, *filiais);
  auto& notas = Registra(prometheus::BuildGauge(), "veltra_nfce_branch_contingency_documents",
                         "Documents of the branch waiting in contingency to be sent.", loja, *filiais);
  auto& vencimento = Registra(prometheus::BuildGauge(), "veltra_nfce_branch_certificate_expiry_timestamp_seconds",
                              "Unix time the branch's digital certificate expires.", loja, *filiais);
  for (const TDadosStatusFilial& filial : pFiliais) {
    // A code that is in neither state sets both series to 0.
    for (const TEstado& estado : kModos)
      modo.Add({{"cnpj", filial.Cnpj}, {"mode", estado.Nome}}).Set(filial.StatusEmissao == estado.Codigo ? 1 : 0);
    for (const TEstado& estado : kAmbientes)
      ambiente.Add({{"cnpj", filial.Cnpj}, {"environment", estado.Nome}})
          .Set(filial.TipoAmbiente == estado.Codigo ? 1 : 0);
    notas.Add({{"cnpj", filial.Cnpj}}).Set(filial.QuantidadeNotasContingencia);
    // A date that cannot be read gives no expiry series, rather than a false time.
    if (const auto expira = VencimentoCertificadoUnix(filial.VencimentoCertificado))
      vencimento.Add({{"cnpj", filial.Cnpj}}).Set(*expira);
  }
  // Replaced only when complete, so a failure while building leaves the previous branch series in
  // place.
  vFiliais = std::move(filiais);
}

// Keeps one version series per product, found again through vVersoes. The caller must hold vMutex.
void TMetricasOriel::VersaoConhecida(const std::string& pProduto, const std::string& pVersao) {
  auto& [versao, serie] = vVersoes[pProduto];
  if (serie && versao == pVersao) return;
  // The version is part of the labels, so a new one needs a new series; if the old one stayed,
  // both would stand at 1.
  if (serie) vVersaoInfo.Remove(serie);
  versao = pVersao;
  serie = &vVersaoInfo.Add({{"product", pProduto}, {"version", pVersao}});
  serie->Set(1);
  const Labels produto{{"product", pProduto}};
  if (const auto numero = NumeroVersao(pVersao))
    vVersaoNumero.Add(produto).Set(*numero);
  else if (vVersaoNumero.Has(produto))
    vVersaoNumero.Remove(&vVersaoNumero.Add(produto));
}

void TMetricasOriel::EmissorIniciadoPeloOriel() {
  std::lock_guard trava(vMutex);
  vInicios.Add({}).Increment();
}

void TMetricasOriel::AtualizacaoConcluida(const TAtualizacaoConcluida& pAtualizacao) {
  std::lock_guard trava(vMutex);
  const std::string produto = ProdutoDaAtualizacao(pAtualizacao.Produto);
  // Every outcome is touched and not just the one that happened: after a refused update "refused"
  // is counted and marked 1, while the other outcomes exist with their counts unchanged and their
  // marks at 0.
  for (const TDesfecho& desfecho : kDesfechos) {
    const bool este = desfecho.Desfecho == pAtualizacao.Desfecho;
    auto& contador = vAtualizacoes.Add({{"product", produto}, {"outcome", desfecho.Nome}});
    if (este) contador.Increment();
    vUltimoDesfecho.Add({{"product", produto}, {"outcome", desfecho.Nome}}).Set(este ? 1 : 0);
  }
  vUltimaAtualizacao.Add({{"product", produto}}).Set(AgoraUnix());
  // A new issuer runs once it comes up again: its version is asked then.
  if (produto == kProdutoEmissor) vVersaoEmissorPendente = true;
}

std::vector<prometheus::MetricFamily> TMetricasOriel::Collect() const {
  std::lock_guard trava(vMutex);
  std::vector<prometheus::MetricFamily> familias;
  // Both registries are read under one lock, so the branch registry cannot be replaced in between.
  for (const auto* registro : {vRegistro.get(), vFiliais.get()}) {
    for (auto& familia : registro->Collect()) {
      // A family without a series yet stays out: nothing told it anything.
      if (!familia.metric.empty()) familias.push_back(std::move(familia));
    }
  }
  return familias;
}

// Takes no lock here, since Collect locks while it copies; the text is then made from that copy
// without holding up events.
std::string TMetricasOriel::Texto() const { return prometheus::TextSerializer().Serialize(Collect()); }
