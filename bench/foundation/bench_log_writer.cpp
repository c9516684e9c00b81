// Our daily log writer against spdlog's asynchronous file logger, the same lines from 1 and 8
// threads: call latency (median, p99) and lines per second. Both sides get one warm-up run, then
// several rounds alternate which side runs first; printed as the median ratio of the rounds with
// its spread (spdlog / ours for latency, ours / spdlog for throughput: above 1 means ours is better).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include <spdlog/async.h>
#include <spdlog/async_logger.h>
#include <spdlog/sinks/basic_file_sink.h>

#include "Rodadas.h"
#include "foundation/Util.LogArquivo.h"
#include "platform/Platform.Paths.h"

namespace {

using SteadyClock = std::chrono::steady_clock;

// Divides evenly by both thread counts used in main: 200,000 lines from one thread, or 25,000 from
// each of 8.
constexpr int kLinesPerRun = 200'000;
// Odd, so the median is the figure of a real round; our side runs first in four of the seven
// rounds.
constexpr int kRounds = 7;
// Must stay above kLinesPerRun: then even a whole run still queued fits, and the blocking overflow
// policy adds no waiting to the latencies.
constexpr std::size_t kSpdlogQueue = 262'144;  // large enough that callers never block on a full queue

struct Result {
  double medianNs;
  double p99Ns;
  double linesPerSecond;
};

// Calls `write` concurrently from `threads` threads, so it must be thread-safe; the index it gets
// restarts at 0 in each thread. `drain` runs once, after the writers have joined.
template <class Write, class Drain>
Result Measure(int threads, Write write, Drain drain) {
  const int perThread = kLinesPerRun / threads;
  std::vector<std::vector<double>> latencies(static_cast<std::size_t>(threads));
  const auto start = SteadyClock::now();
  std::vector<std::thread> workers;
  for (int t = 0; t < threads; ++t)
    workers.emplace_back([&, t] {
      // Each worker fills only its own vector and the outer one is never resized, so no lock
      // disturbs the timing.
      auto& mine = latencies[static_cast<std::size_t>(t)];
      // Reserved up front: growing the vector would fall outside a call's latency but inside the
      // run's total time.
      mine.reserve(static_cast<std::size_t>(perThread));
      for (int i = 0; i < perThread; ++i) {
        const auto before = SteadyClock::now();
        write(i);
        mine.push_back(std::chrono::duration<double, std::nano>(SteadyClock::now() - before).count());
      }
    });
  for (auto& w : workers) w.join();
  // Inside the timed span, so throughput counts lines handed on by the background work, not merely
  // queued.
  drain();
  const double seconds = std::chrono::duration<double>(SteadyClock::now() - start).count();

  std::vector<double> all;
  for (auto& l : latencies) all.insert(all.end(), l.begin(), l.end());
  std::sort(all.begin(), all.end());
  // Picks by index in the sorted latencies: with 200,000 of them, entry 100,000 is the median and
  // entry 198,000 the p99.
  return {all[all.size() / 2], all[all.size() * 99 / 100], static_cast<double>(all.size()) / seconds};
}

Result RunOurs(const std::filesystem::path& folder, int threads) {
  TLogArquivo log("Bench", folder, SystemClock());
  return Measure(
      threads, [&](int i) { log.Debug("TBenchmark", "linha de teste do monitor numero " + std::to_string(i)); },
      [&] { log.Flush(); });
}

Result RunSpdlog(const std::filesystem::path& folder, int threads) {
  // The logger keeps only a weak reference to its pool, so this pointer must live until the drain.
  auto pool = std::make_shared<spdlog::details::thread_pool>(kSpdlogQueue, 1);
  auto sink = std::make_shared<spdlog::sinks::basic_file_sink_mt>(platform::Utf8FromPath(folder / "spdlog.txt"));
  auto logger = std::make_shared<spdlog::async_logger>("bench", sink, pool, spdlog::async_overflow_policy::block);
  logger->set_pattern("%Y-%m-%d %H:%M:%S %t %l : [TBenchmark] %v");
  // spdlog's default level is info; without this the debug calls would be dropped and almost
  // nothing measured.
  logger->set_level(spdlog::level::debug);
  return Measure(
      threads, [&](int i) { logger->debug("linha de teste do monitor numero " + std::to_string(i)); },
      [&] {
        logger.reset();
        pool.reset();  // the pool's destructor drains its queue and joins its worker
      });
}

}  // namespace

int main() {
  const auto folder =
      std::filesystem::temp_directory_path() / platform::PathFromUtf8("oriel-bench-log-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  std::printf("%d lines per run, %d rounds after one warm-up run of each side; median (lowest-highest)\n", kLinesPerRun,
              kRounds);
  for (int threads : {1, 8}) {
    // Warm-up results are discarded.
    RunOurs(folder, threads);
    RunSpdlog(folder, threads);
    Rodadas oursP50, theirsP50, oursP99, theirsP99, p50, p99, throughput;
    for (int round = 0; round < kRounds; ++round) {
      Result ours, theirs;
      if (round % 2 == 0) {
        ours = RunOurs(folder, threads);
        theirs = RunSpdlog(folder, threads);
      } else {
        theirs = RunSpdlog(folder, threads);
        ours = RunOurs(folder, threads);
      }
      oursP50.Acrescenta(ours.medianNs);
      theirsP50.Acrescenta(theirs.medianNs);
      oursP99.Acrescenta(ours.p99Ns);
      theirsP99.Acrescenta(theirs.p99Ns);
      // Ratios are taken within a round, between neighbouring runs: 300 ns against our 200 ns
      // gives 1.5. Throughput is inverted to keep the same reading.
      p50.Acrescenta(theirs.medianNs / ours.medianNs);
      p99.Acrescenta(theirs.p99Ns / ours.p99Ns);
      throughput.Acrescenta(ours.linesPerSecond / theirs.linesPerSecond);
      // Both loggers are destroyed by now; an emptied folder keeps files from growing from round
      // to round.
      std::filesystem::remove_all(folder);
      std::filesystem::create_directories(folder);
    }
    std::printf("%d thread(s): p50 ns ours %.0f spdlog %.0f, p99 ns ours %.0f spdlog %.0f\n", threads,
                oursP50.Mediana(), theirsP50.Mediana(), oursP99.Mediana(), theirsP99.Mediana());
    std::printf("ratio %d thread(s): p50 latency spdlog/ours ", threads);
    p50.Imprime();
    std::printf(", p99 latency spdlog/ours ");
    p99.Imprime();
    std::printf(", throughput ours/spdlog ");
    throughput.Imprime();
    std::printf("\n");
  }
  std::filesystem::remove_all(folder);
}
