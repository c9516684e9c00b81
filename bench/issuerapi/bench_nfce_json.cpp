// A document of 1,000 items written to JSON and read back by our data classes (field
// registration, typed objects), side by side with the same document dumped and parsed by bare
// nlohmann/json (a DOM that keeps key order, as ours does). Printed as the ratio ours/bare (at
// most 1.5 is the goal).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <nlohmann/json.hpp>

#include "NFCeCompleta.h"
#include "foundation/Util.Funcoes.Reflexao.h"

namespace {

constexpr int kItens = 1000;

const TNfce& Documento() {
  static const std::unique_ptr<TNfce> nfce = [] {
    auto documento = NFCeCompleta();
    const TItens& modelo = *documento->itens().front();
    for (int i = 2; i <= kItens; ++i) {
      std::unique_ptr<TObjetoJson> copia = TFuncoesReflexao().CopiaObjeto(&modelo);
      auto item = std::unique_ptr<TItens>(static_cast<TItens*>(copia.release()));
      item->SetnumeroItem(i);
      item->SetvalorTotal(i * 1.25);
      documento->itens().push_back(std::move(item));
    }
    return documento;
  }();
  return *nfce;
}

void Nosso(benchmark::State& state) {
  const TNfce& documento = Documento();
  std::size_t bytes = 0;
  for (auto _ : state) {
    const std::string texto = documento.ToJsonString();
    const std::unique_ptr<TNfce> lido = TNfce::FromJsonString(texto);
    if (lido->itens().size() != kItens) state.SkipWithError("items lost");
    bytes += texto.size();
    benchmark::DoNotOptimize(lido.get());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}

void NlohmannPuro(benchmark::State& state) {
  const nlohmann::ordered_json dom = nlohmann::ordered_json::parse(Documento().ToJsonString());
  std::size_t bytes = 0;
  for (auto _ : state) {
    const std::string texto = dom.dump();
    const nlohmann::ordered_json lido = nlohmann::ordered_json::parse(texto);
    if (lido["itens"].size() != kItens) state.SkipWithError("items lost");
    bytes += texto.size();
    benchmark::DoNotOptimize(&lido);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}

// Keeps each run's time per iteration for the ratio.
class Relator : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) tempos[run.run_name.function_name] = run.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> tempos;
};

}  // namespace

BENCHMARK(Nosso)->Unit(benchmark::kMillisecond);
BENCHMARK(NlohmannPuro)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  Relator relator;
  benchmark::RunSpecifiedBenchmarks(&relator);
  const double nosso = relator.tempos["Nosso"], puro = relator.tempos["NlohmannPuro"];
  if (nosso > 0 && puro > 0)
    std::printf("NFC-e of %d items, write and read: ours %.2f ms, nlohmann/json %.2f ms, ratio ours/nlohmann %.2f\n",
                kItens, nosso, puro, nosso / puro);
  benchmark::Shutdown();
}
