// What writing the metrics file adds to a status check. The peer is the least a check does: the
// status request and the branch query to an issuer on loopback (an in-process server answering
// at once, five branches), without the client's token or JSON work. Ours is what follows every
// check: the series updated, serialized and the file replaced. Run side by side in rounds;
// printed as the median ratio of the rounds with its spread (ours / check: below 0.01, the file
// costs less than 1 % of a check).
#include <httplib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>

#include "Rodadas.h"
#include "Service.Metricas.Publicacao.h"
#include "foundation/Util.LogArquivo.h"
#include "platform/Platform.Paths.h"

namespace {

constexpr int kChecksPerRound = 200;
constexpr int kRounds = 7;
constexpr int kBranches = 5;

std::vector<TDadosStatusFilial> Branches() {
  std::vector<TDadosStatusFilial> filiais;
  for (int i = 0; i < kBranches; ++i)
    filiais.push_back(
        {"1122233300014" + std::to_string(i), "Loja " + std::to_string(i), 1 + i % 2, 1, "31/12/2027", i});
  return filiais;
}

std::string BranchAnswer() {
  nlohmann::json itens = nlohmann::json::array();
  for (const auto& f : Branches())
    itens.push_back({{"cnpj", f.Cnpj},
                     {"empresa", f.Empresa},
                     {"statusEmissao", f.StatusEmissao},
                     {"tipoAmbiente", f.TipoAmbiente},
                     {"vencimentoCertificado", f.VencimentoCertificado},
                     {"quantidadeNotasContingencia", f.QuantidadeNotasContingencia}});
  return nlohmann::json{{"retornoValidacao", {{"sucesso", true}, {"mensagens", nlohmann::json::array()}}},
                        {"retornoStatusEmissao", itens}}
      .dump();
}

template <class F>
double Seconds(F pWork) {
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < kChecksPerRound; ++i) pWork();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main() {
  httplib::Server issuer;
  const std::string branches = BranchAnswer();
  issuer.Post("/nfceapi/status",
              [](const httplib::Request&, httplib::Response& r) { r.set_content("{}", "application/json"); });
  issuer.Post("/nfceapi/filiais",
              [&](const httplib::Request&, httplib::Response& r) { r.set_content(branches, "application/json"); });
  const int port = issuer.bind_to_any_port("127.0.0.1");
  std::thread serving([&] { issuer.listen_after_bind(); });

  const auto folder = std::filesystem::temp_directory_path() / ("bench-metrics-" + std::to_string(port));
  std::filesystem::create_directories(folder);
  TLogArquivo log("bench", folder, SystemClock());
  TIdentidadeMetricas identity;
  identity.VersaoOriel = "3.1.0.7";
  auto publication = PublicacaoMetricasDaImplantacao({platform::Utf8FromPath(folder), "", "Loja Centro"},
                                                     kArquivoMetricas, identity, SystemClock(), log);
  TVerificacaoStatus check;
  check.EmissorRespondeu = true;
  check.Filiais = Branches();
  check.Duracao = std::chrono::milliseconds(12);

  httplib::Client client("127.0.0.1", port);
  const auto aCheck = [&] {
    client.Post("/nfceapi/status", "", "application/json");
    client.Post("/nfceapi/filiais", "", "application/json");
  };
  const auto aWrite = [&] { publication->StatusVerificado(check); };
  aCheck();
  aWrite();

  Rodadas ratios;
  for (int round = 0; round < kRounds; ++round) {
    double checks = 0, writes = 0;
    if (round % 2) {
      writes = Seconds(aWrite);
      checks = Seconds(aCheck);
    } else {
      checks = Seconds(aCheck);
      writes = Seconds(aWrite);
    }
    ratios.Acrescenta(writes / checks);
  }
  issuer.stop();
  serving.join();
  std::filesystem::remove_all(folder);

  std::printf("metrics file written after a check / the check's two requests on loopback: ");
  ratios.Imprime("%.4f");
  std::printf("\n%s\n", ratios.Mediana() < 0.01 ? "below 1 % of a check" : "NOT below 1 % of a check");
  return 0;
}
