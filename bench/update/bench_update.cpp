// The package download and unpacking against their command-line peers, run side by side:
//  - a 200 MB download from a loopback HTTPS server (another process) by RealizaDownload against
//    `curl` fetching the same URL with the same TLS version; time ratio, and our peak resident
//    memory for a 20 MB and a 200 MB package, which must be the same (the body is streamed);
//  - unpacking a 200 MB ZIP archive by ExtraiArquivo against Info-ZIP `unzip`; time ratio.
// Each figure is the median of several runs; a ratio above 1 means ours is faster.
#include <httplib.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "CertificadosTeste.h"
#include "TempDir.h"
#include "ZipTeste.h"
#include "foundation/Util.Clock.h"
#include "foundation/Util.LogArquivo.h"
#include "update/Service.AtualizacaoAutomatica.h"
#include "update/Service.Recursos.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr int kRuns = 5;
constexpr std::size_t kMB = 1024 * 1024;

// Bytes that deflate to about half, so unpacking does real work.
void WriteSample(const fs::path& file, std::size_t size, unsigned seed) {
  std::ofstream out(file, std::ios::binary);
  std::mt19937 random(seed);
  std::string block(kMB, '\0');
  for (std::size_t written = 0; written < size; written += block.size()) {
    for (char& c : block) c = static_cast<char>('a' + (random() & 15));
    out.write(block.data(), static_cast<std::streamsize>(std::min(block.size(), size - written)));
  }
}

// Serves the files of `folder` under "/documentos/" over HTTPS in a child process, streamed from
// disk; returns its pid and writes its port.
pid_t StartServer(const fs::path& folder, int& port) {
  int channel[2];
  if (pipe(channel) != 0) return -1;
  const pid_t pid = fork();
  if (pid == 0) {
    close(channel[0]);
    httplib::SSLServer server((folder / "servidor.pem").c_str(), (folder / "servidor.key").c_str());
    server.Get("/documentos/(.*)", [folder](const httplib::Request& request, httplib::Response& response) {
      const fs::path file = folder / "site" / request.matches[1].str();
      auto in = std::make_shared<std::ifstream>(file, std::ios::binary);
      response.set_content_provider(fs::file_size(file), "application/octet-stream",
                                    [in](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                      std::vector<char> chunk(256 * 1024);
                                      in->seekg(static_cast<std::streamoff>(offset));
                                      in->read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
                                      return sink.write(chunk.data(), static_cast<std::size_t>(in->gcount()));
                                    });
    });
    const int bound = server.bind_to_any_port("127.0.0.1");
    if (write(channel[1], &bound, sizeof bound) != sizeof bound) _exit(1);
    close(channel[1]);
    server.listen_after_bind();
    _exit(0);
  }
  close(channel[1]);
  if (read(channel[0], &port, sizeof port) != sizeof port) port = 0;
  close(channel[0]);
  return pid;
}

// Runs a command line and waits; false when it could not run or failed.
bool Run(std::vector<std::string> words) {
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  pid_t pid;
  if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return false;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

template <class F>
double Median(F f) {
  std::vector<double> seconds;
  for (int i = 0; i < kRuns; ++i) {
    const auto start = std::chrono::steady_clock::now();
    if (!f()) return -1;
    seconds.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  std::sort(seconds.begin(), seconds.end());
  return seconds[seconds.size() / 2];
}

long PeakKilobytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

}  // namespace

int main() {
  TempDir folder;
  fs::create_directories(folder / "site/Bench");
  AutoridadeTeste ca("CA do benchmark");
  ca.GravaCertificado(folder / "ca.pem");
  ca.EmiteServidor("IP:127.0.0.1", folder / "servidor.pem", folder / "servidor.key");
  WriteSample(folder / "site/Bench/pequeno.bin", 20 * kMB, 1);
  WriteSample(folder / "site/Bench/grande.bin", 200 * kMB, 2);

  int port = 0;
  const pid_t server = StartServer(folder.path(), port);
  if (server <= 0 || port == 0) {
    std::printf("the loopback HTTPS server did not start\n");
    return 1;
  }
  const std::string base = "https://127.0.0.1:" + std::to_string(port) + "/documentos/Bench/";

  TLogArquivo log("bench", folder / "log", SystemClock());
  log.SetLogAtivo(false);
  TRecursosService resources(folder.path());
  TOpcoesDownload options;
  options.ArquivoCA = (folder / "ca.pem").string();
  TAtualizacaoAutomaticaService service({"", base}, options, nullptr, resources, folder.path().string(), log);

  const long before = PeakKilobytes();
  const bool smallOk = service.RealizaDownload(base + "pequeno.bin");
  const long afterSmall = PeakKilobytes();
  const double ours = Median([&] { return service.RealizaDownload(base + "grande.bin"); });
  const long afterLarge = PeakKilobytes();
  const double curl = Median([&] {
    return Run({"curl", "-s", "-f", "--tlsv1.2", "--tls-max", "1.2", "--cacert", (folder / "ca.pem").string(), "-o",
                (folder / "curl.bin").string(), base + "grande.bin"});
  });
  kill(server, SIGTERM);
  waitpid(server, nullptr, 0);
  if (!smallOk || ours < 0 || curl < 0 || fs::file_size(folder / "VERSOES_N/grande.bin") != 200 * kMB) {
    std::printf("a download failed; nothing to compare\n");
    return 1;
  }
  std::printf("download 200 MB over loopback HTTPS: RealizaDownload %.2f s, curl %.2f s, ratio curl/ours %.2f\n", ours,
              curl, curl / ours);
  std::printf("peak resident memory: %ld KB at start, %ld KB after 20 MB, %ld KB after 200 MB (ratio 200/20 %.2f)\n",
              before, afterSmall, afterLarge, static_cast<double>(afterLarge) / static_cast<double>(afterSmall));

  // One archive of four 50 MB files.
  const fs::path archive = folder / "pacote.zip";
  std::vector<EntradaZip> entries;
  std::vector<std::string> contents;
  for (int i = 0; i < 4; ++i) {
    WriteSample(folder / "parte.bin", 50 * kMB, 10 + i);
    std::ifstream in(folder / "parte.bin", std::ios::binary);
    contents.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  for (int i = 0; i < 4; ++i)
    entries.push_back({"dados/parte" + std::to_string(i) + ".bin", contents[i], kMomentoDoPacote});
  CriaZip(archive, entries);
  contents.clear();
  const double unpackOurs = Median([&] {
    fs::remove_all(folder / "ours");
    return service.ExtraiArquivo(archive.string(), (folder / "ours").string(), false);
  });
  const double unpackUnzip = Median([&] {
    fs::remove_all(folder / "unzip");
    return Run({"unzip", "-o", "-qq", archive.string(), "-d", (folder / "unzip").string()});
  });
  if (unpackOurs < 0 || unpackUnzip < 0) {
    std::printf("an extraction failed; nothing to compare\n");
    return 1;
  }
  std::printf("unpack a 200 MB archive: ExtraiArquivo %.2f s, unzip %.2f s, ratio unzip/ours %.2f\n", unpackOurs,
              unpackUnzip, unpackUnzip / unpackOurs);
}
