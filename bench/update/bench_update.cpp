// The package download, check and unpacking against their command-line peers, run side by side:
//  - the SHA-256 and Ed25519 signature check of a 200 MB package against `sha256sum` on the same
//    file, both reading it from the page cache;
//  - a 200 MB download from a loopback HTTPS server (another process) by RealizaDownload and its
//    check, against `curl` fetching the same URL with the same TLS version and `sha256sum` on what
//    it wrote; and our peak resident memory for a 20 MB and a 200 MB package, which must be the
//    same (the body is streamed);
//  - unpacking a 200 MB ZIP archive by ExtraiArquivo against Info-ZIP `unzip`.
// The two sides alternate within each round, each going first every other round; a figure is the
// ratio of the medians of the rounds, with the rounds' spread, and above 1 means ours is faster.
#include <fcntl.h>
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
#include "ParDeChaves.h"
#include "Rodadas.h"
#include "TempDir.h"
#include "ZipTeste.h"
#include "foundation/Util.Clock.h"
#include "foundation/Util.LogArquivo.h"
#include "update/Pacote.Verificacao.h"
#include "update/Service.AtualizacaoAutomatica.h"
#include "update/Service.Recursos.h"
#include "platform/Platform.Paths.h"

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
      const fs::path file = folder / "site" / platform::PathFromUtf8(request.matches[1].str());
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

// Runs a command line, its output thrown away, and waits; false when it could not run or failed.
bool Run(std::vector<std::string> words) {
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid;
  const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return false;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Seconds one call takes; -1 when it failed.
template <class F>
double Seconds(F f) {
  const auto start = std::chrono::steady_clock::now();
  if (!f()) return -1;
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// kRuns rounds of ours against the peer, alternating which goes first; false when a run failed.
template <class Ours, class Peer>
bool SideBySide(Ours ours, Peer peer, Rodadas& oursRounds, Rodadas& peerRounds) {
  for (int i = 0; i < kRuns; ++i) {
    double a = 0;
    double b = 0;
    if (i % 2 == 0) {
      a = Seconds(ours);
      b = Seconds(peer);
    } else {
      b = Seconds(peer);
      a = Seconds(ours);
    }
    if (a < 0 || b < 0) return false;
    oursRounds.Acrescenta(a);
    peerRounds.Acrescenta(b);
  }
  return true;
}

void Report(const char* what, const char* oursName, const Rodadas& ours, const char* peerName, const Rodadas& peer) {
  std::printf("%s: %s ", what, oursName);
  ours.Imprime("%.3f");
  std::printf(" s, %s ", peerName);
  peer.Imprime("%.3f");
  std::printf(" s, ratio of medians %s/ours %.2f\n", peerName, peer.Mediana() / ours.Mediana());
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
  options.ArquivoCA = platform::Utf8FromPath(folder / "ca.pem");
  TAtualizacaoAutomaticaService service({"", base}, options, nullptr, resources, platform::Utf8FromPath(folder.path()),
                                        log);

  // The package signed as a packager signs it; the first check also brings it into the page cache.
  const ParDeChaves keys;
  const std::string publicKey = keys.PublicaBase64();
  const fs::path package = folder / "site/Bench/grande.bin";
  const auto message = [](const fs::path& file) {
    return MensagemAssinada(Sha256DoArquivo(file), "grande.bin", "2.0", "ATUALIZACAO_API");
  };
  const std::string signature = keys.Assina(message(package));
  const auto verify = [&](const fs::path& file) { return AssinaturaConfere(publicKey, message(file), signature); };
  if (!verify(package) || !Run({"sha256sum", platform::Utf8FromPath(package)})) {
    std::printf("the package check failed; nothing to compare\n");
    return 1;
  }
  Rodadas checkOurs;
  Rodadas checkPeer;
  const bool checked = SideBySide([&] { return verify(package); },
                                  [&] {
                                    return Run({"sha256sum", platform::Utf8FromPath(package)});
                                  },
                                  checkOurs, checkPeer);

  const long before = PeakKilobytes();
  const bool smallOk = service.RealizaDownload(base + "pequeno.bin");
  const long afterSmall = PeakKilobytes();
  const fs::path downloaded = folder / "VERSOES_N/grande.bin";
  Rodadas downloadOurs;
  Rodadas downloadPeer;
  const bool downloadedOk =
      SideBySide([&] { return service.RealizaDownload(base + "grande.bin") && verify(downloaded); },
                 [&] {
                   return Run({"curl", "-s", "-f", "--tlsv1.2", "--tls-max", "1.2", "--cacert",
                               platform::Utf8FromPath(folder / "ca.pem"), "-o",
                               platform::Utf8FromPath(folder / "curl.bin"), base + "grande.bin"}) &&
                          Run({"sha256sum", platform::Utf8FromPath(folder / "curl.bin")});
                 },
                 downloadOurs, downloadPeer);
  const long afterLarge = PeakKilobytes();
  kill(server, SIGTERM);
  waitpid(server, nullptr, 0);
  if (!checked || !smallOk || !downloadedOk || fs::file_size(downloaded) != 200 * kMB) {
    std::printf("a check or a download failed; nothing to compare\n");
    return 1;
  }
  Report("SHA-256 and signature check of a 200 MB package", "ours", checkOurs, "sha256sum", checkPeer);
  Report("download and check of 200 MB over loopback HTTPS", "RealizaDownload+check", downloadOurs, "curl+sha256sum",
         downloadPeer);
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
  Rodadas unpackOurs;
  Rodadas unpackUnzip;
  const bool unpacked = SideBySide(
      [&] {
        fs::remove_all(folder / "ours");
        fs::create_directories(folder / "ours");
        return service.ExtraiArquivo(platform::Utf8FromPath(archive), platform::Utf8FromPath(folder / "ours"), false);
      },
      [&] {
        fs::remove_all(folder / "unzip");
        fs::create_directories(folder / "unzip");
        return Run(
            {"unzip", "-o", "-qq", platform::Utf8FromPath(archive), "-d", platform::Utf8FromPath(folder / "unzip")});
      },
      unpackOurs, unpackUnzip);
  if (!unpacked) {
    std::printf("an extraction failed; nothing to compare\n");
    return 1;
  }
  Report("unpack a 200 MB archive", "ExtraiArquivo", unpackOurs, "unzip", unpackUnzip);
}
