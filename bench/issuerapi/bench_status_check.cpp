// One status check of the panel (validity check, "/api/statusAPI", validity check,
// "/api/statusEmissaoEmpresas") made by our client against a loopback server, side by side with
// the same four requests made by the curl command line; with the connection kept between requests
// and with a new connection per request. Our client checks, as in the programs, who holds the far
// end of each connection before its first byte; curl checks nothing. Two curl figures:
//  - amortised: one curl process makes the requests of every check of the round, so its start is
//    shared as our client's set-up is (the same work, without a process start per check);
//  - per check: one curl process per check, its start included, as a script calling curl pays.
// Both sides get the same warm-up; several rounds alternate the order. Printed as the median ratio
// of the rounds with its spread (curl / ours: above 1, ours is faster).
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

#include "ManualClock.h"
#include "Rodadas.h"
#include "ScriptedHttpServer.h"
#include "TempDir.h"
#include "foundation/Util.LogArquivo.h"
#include "issuerapi/Service.NFCEApi.h"

extern char** environ;

namespace {

constexpr int kChecksPerRound = 60;
constexpr int kRounds = 5;
constexpr int kWarmUpChecks = 5;
const TImplantacao::Api kCredenciais{"cliente.bench@ox", "segr3d@1", "abc", "123456"};
const std::string kToken = "tok-bench";

struct Ambiente {
  Ambiente() {
    servidor.Answer("/nfceapi/oauth/token", 200,
                    R"({"access_token":")" + kToken + R"(","token_type":"bearer","expires_in":3600,"jti":"j"})");
    servidor.Answer("/nfceapi/oauth/validToken", 200, "true");
    servidor.Answer("/nfceapi/api/statusAPI", 200, "");
    servidor.Answer(
        "/nfceapi/api/statusEmissaoEmpresas", 200,
        R"({"retornoValidacao":{"dadosValidos":true,"mensagens":[],"sucesso":true},"retornoStatusEmissao":[)"
        R"({"cnpj":"11222333000181","empresa":"Loja Centro","statusEmissao":1,"tipoAmbiente":1,)"
        R"("vencimentoCertificado":"31/12/2027","quantidadeNotasContingencia":0}]})");
    log.SetLogAtivo(false);  // the disk is not what is measured
  }
  ScriptedHttpServer servidor;
  TempDir pasta;
  ManualClock relogio{EncodeDateTime({2026, 3, 10, 9, 30, 0, 0})};
  TLogArquivo log{"Bench", pasta / "log", relogio};
};

using Clock = std::chrono::steady_clock;

double MicrosecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

// Our client, made once like the panel makes it, then `checks` status checks; us per check.
double Ours(Ambiente& a, bool reutiliza, int checks) {
  TNFCEApi api(kCredenciais, a.relogio, a.log, reutiliza);
  api.SetUrlBase(a.servidor.BaseUrl("/nfceapi"));
  const auto start = Clock::now();
  for (int i = 0; i < checks; ++i) {
    const bool online = api.StatusAPI();
    const auto filiais = api.ConsultaStatusEmissaoEmpresas();
    if (!online || !filiais) std::fprintf(stderr, "status check failed\n");
  }
  a.servidor.ClearRequests();
  return MicrosecondsSince(start) / checks;
}

// The curl arguments of `checks` status checks in one process; "Connection: close" makes each
// request open its own connection.
std::vector<std::string> CurlArguments(Ambiente& a, bool reutiliza, int checks) {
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
  for (int i = 0; i < checks; ++i) {
    pedido("/oauth/validToken", true);
    pedido("/api/statusAPI", false);
    pedido("/oauth/validToken", true);
    pedido("/api/statusEmissaoEmpresas", false);
  }
  return argumentos;
}

bool RunCurl(std::vector<std::string> argumentos) {
  std::vector<char*> argv;
  for (std::string& argumento : argumentos) argv.push_back(argumento.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  pid_t pid;
  const int spawned = posix_spawnp(&pid, "curl", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return false;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// One curl process for all `checks`; us per check.
double CurlAmortised(Ambiente& a, bool reutiliza, int checks) {
  const auto argumentos = CurlArguments(a, reutiliza, checks);
  const auto start = Clock::now();
  if (!RunCurl(argumentos)) std::fprintf(stderr, "curl failed\n");
  a.servidor.ClearRequests();
  return MicrosecondsSince(start) / checks;
}

// One curl process per check; us per check.
double CurlPerCheck(Ambiente& a, bool reutiliza, int checks) {
  const auto argumentos = CurlArguments(a, reutiliza, 1);
  const auto start = Clock::now();
  for (int i = 0; i < checks; ++i)
    if (!RunCurl(argumentos)) std::fprintf(stderr, "curl failed\n");
  a.servidor.ClearRequests();
  return MicrosecondsSince(start) / checks;
}

}  // namespace

int main() {
  if (!RunCurl({"curl", "--version"})) {
    std::printf("curl is not available; nothing to compare\n");
    return 1;
  }
  Ambiente a;
  std::printf("%d checks per round, %d rounds; median (lowest-highest)\n", kChecksPerRound, kRounds);
  for (const bool reutiliza : {true, false}) {
    Ours(a, reutiliza, kWarmUpChecks);
    CurlAmortised(a, reutiliza, kWarmUpChecks);
    CurlPerCheck(a, reutiliza, kWarmUpChecks);
    Rodadas ours, amortised, perCheck, amortisedRatio, perCheckRatio;
    for (int round = 0; round < kRounds; ++round) {
      double o, c, p;
      if (round % 2 == 0) {
        o = Ours(a, reutiliza, kChecksPerRound);
        c = CurlAmortised(a, reutiliza, kChecksPerRound);
        p = CurlPerCheck(a, reutiliza, kChecksPerRound);
      } else {
        p = CurlPerCheck(a, reutiliza, kChecksPerRound);
        c = CurlAmortised(a, reutiliza, kChecksPerRound);
        o = Ours(a, reutiliza, kChecksPerRound);
      }
      ours.Acrescenta(o);
      amortised.Acrescenta(c);
      perCheck.Acrescenta(p);
      amortisedRatio.Acrescenta(c / o);
      perCheckRatio.Acrescenta(p / o);
    }
    const char* modo = reutiliza ? "connection kept" : "new connection per request";
    std::printf("status check, %s: us/check ours %.0f, curl amortised %.0f, curl per check %.0f\n", modo,
                ours.Mediana(), amortised.Mediana(), perCheck.Mediana());
    std::printf("ratio %s, without a process start (curl amortised/ours): ", modo);
    amortisedRatio.Imprime();
    std::printf("; with curl's start per check (curl per check/ours): ");
    perCheckRatio.Imprime();
    std::printf("\n");
  }
}
