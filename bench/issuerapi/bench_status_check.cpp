// One status check of the panel (validity check, "/api/statusAPI", validity check,
// "/api/statusEmissaoEmpresas") made by our client against a loopback server, side by side with
// the same four requests made by the curl command line; with the connection kept between
// requests and with a new connection per request. Printed as the ratio curl/ours (above 1:
// ours is faster).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fcntl.h>
#include <map>
#include <spawn.h>
#include <sys/wait.h>

#include "ManualClock.h"
#include "ScriptedHttpServer.h"
#include "issuerapi/Service.NFCEApi.h"
#include "TempDir.h"
#include "foundation/Util.LogArquivo.h"

extern char** environ;

namespace {

constexpr int kIteracoes = 60;
const TImplantacao::Api kCredenciais{"cliente.bench@ox", "segr3d@1", "abc", "123456"};
const std::string kToken = "tok-bench";

struct Ambiente {
  Ambiente() {
    servidor.Answer("/nfceapi/oauth/token", 200,
                    R"({"access_token":")" + kToken + R"(","token_type":"bearer","expires_in":3600,"jti":"j"})");
    servidor.Answer("/nfceapi/oauth/validToken", 200, "true");
    servidor.Answer("/nfceapi/api/statusAPI", 200, "");
    servidor.Answer("/nfceapi/api/statusEmissaoEmpresas", 200,
                    R"({"retornoValidacao":{"dadosValidos":true,"mensagens":[],"sucesso":true},"retornoStatusEmissao":[)"
                    R"({"cnpj":"11222333000181","empresa":"Loja Centro","statusEmissao":1,"tipoAmbiente":1,)"
                    R"("vencimentoCertificado":"31/12/2027","quantidadeNotasContingencia":0}]})");
  }
  ScriptedHttpServer servidor;
  TempDir pasta;
  ManualClock relogio{EncodeDateTime({2026, 3, 10, 9, 30, 0, 0})};
  TLogArquivo log{"Bench", pasta / "log", relogio};
};

Ambiente& Servidor() {
  static Ambiente ambiente;
  return ambiente;
}

void Cliente(benchmark::State& state, bool reutiliza) {
  Ambiente& a = Servidor();
  a.log.SetLogAtivo(false);  // the disk is not what is measured
  TNFCEApi api(kCredenciais, a.relogio, a.log, reutiliza);
  api.SetUrlBase(a.servidor.BaseUrl("/nfceapi"));
  api.StatusAPI();  // the token, once
  for (auto _ : state) {
    const bool online = api.StatusAPI();
    const auto filiais = api.ConsultaStatusEmissaoEmpresas();
    if (!online || !filiais) state.SkipWithError("status check failed");
  }
  a.servidor.ClearRequests();
}

// The four requests in one curl process; "Connection: close" makes each open its own connection.
void Curl(benchmark::State& state, bool reutiliza) {
  Ambiente& a = Servidor();
  const std::string base = a.servidor.BaseUrl("/nfceapi");
  TToken token;
  token.Setaccess_token(kToken);
  token.Setexpires_in(3600);
  token.Setjti("j");
  const std::string corpoToken = token.ToJsonString();
  const std::string basica = kCredenciais.Cliente + ":" + kCredenciais.Segredo;
  std::vector<std::string> argumentos{"curl", "-s", "-o", "/dev/null"};
  auto pedido = [&](const std::string& caminho, bool validade) {
    if (argumentos.size() > 4) argumentos.insert(argumentos.end(), {"--next", "-s", "-o", "/dev/null"});
    argumentos.insert(argumentos.end(), {"-H", "Content-Type: application/json"});
    if (!reutiliza) argumentos.insert(argumentos.end(), {"-H", "Connection: close"});
    if (validade)
      argumentos.insert(argumentos.end(), {"-u", basica, "--data-binary", corpoToken});
    else
      argumentos.insert(argumentos.end(), {"-H", "Authorization: Bearer " + kToken, "--data-binary", ""});
    argumentos.push_back(base + caminho);
  };
  pedido("/oauth/validToken", true);
  pedido("/api/statusAPI", false);
  pedido("/oauth/validToken", true);
  pedido("/api/statusEmissaoEmpresas", false);
  std::vector<char*> argv;
  for (std::string& argumento : argumentos) argv.push_back(argumento.data());
  argv.push_back(nullptr);

  for (auto _ : state) {
    pid_t pid;
    if (posix_spawnp(&pid, "curl", nullptr, nullptr, argv.data(), environ) != 0) {
      state.SkipWithError("curl is not available");
      break;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) state.SkipWithError("curl failed");
  }
  a.servidor.ClearRequests();
}

// Keeps each run's time per iteration for the ratios.
class Relator : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) tempos[run.benchmark_name()] = run.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> tempos;
};

}  // namespace

BENCHMARK_CAPTURE(Cliente, reuso, true)->Iterations(kIteracoes)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Curl, reuso, true)->Iterations(kIteracoes)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Cliente, sem_reuso, false)->Iterations(kIteracoes)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Curl, sem_reuso, false)->Iterations(kIteracoes)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  Relator relator;
  benchmark::RunSpecifiedBenchmarks(&relator);
  for (const char* modo : {"reuso", "sem_reuso"}) {
    const double nosso = relator.tempos["Cliente/" + std::string(modo) + "/iterations:" + std::to_string(kIteracoes)];
    const double curl = relator.tempos["Curl/" + std::string(modo) + "/iterations:" + std::to_string(kIteracoes)];
    if (nosso > 0 && curl > 0)
      std::printf("status check, %s: ours %.0f us, curl %.0f us, ratio curl/ours %.2f\n", modo, nosso, curl,
                  curl / nosso);
  }
  benchmark::Shutdown();
}
