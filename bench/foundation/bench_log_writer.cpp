// Our daily log writer against spdlog's asynchronous file logger, the same lines from 1 and 8
// threads: call latency (median, p99) and lines per second, printed as ratios (spdlog / ours for
// latency, ours / spdlog for throughput: above 1 means ours is better).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <spdlog/async.h>
#include <spdlog/async_logger.h>
#include <spdlog/sinks/basic_file_sink.h>

#include "foundation/Util.LogArquivo.h"

namespace {

using SteadyClock = std::chrono::steady_clock;

constexpr int kLinesPerRun = 200'000;
constexpr std::size_t kSpdlogQueue = 262'144;  // large enough that callers never block on a full queue

struct Result {
  double medianNs;
  double p99Ns;
  double linesPerSecond;
};

template <class Write, class Drain>
Result Measure(int threads, Write write, Drain drain) {
  const int perThread = kLinesPerRun / threads;
  std::vector<std::vector<double>> latencies(static_cast<std::size_t>(threads));
  const auto start = SteadyClock::now();
  std::vector<std::thread> workers;
  for (int t = 0; t < threads; ++t)
    workers.emplace_back([&, t] {
      auto& mine = latencies[static_cast<std::size_t>(t)];
      mine.reserve(static_cast<std::size_t>(perThread));
      for (int i = 0; i < perThread; ++i) {
        const auto before = SteadyClock::now();
        write(i);
        mine.push_back(std::chrono::duration<double, std::nano>(SteadyClock::now() - before).count());
      }
    });
  for (auto& w : workers) w.join();
  drain();
  const double seconds = std::chrono::duration<double>(SteadyClock::now() - start).count();

  std::vector<double> all;
  for (auto& l : latencies) all.insert(all.end(), l.begin(), l.end());
  std::sort(all.begin(), all.end());
  return {all[all.size() / 2], all[all.size() * 99 / 100], static_cast<double>(all.size()) / seconds};
}

Result RunOurs(const std::filesystem::path& folder, int threads) {
  TLogArquivo log("Bench", folder, SystemClock());
  return Measure(
      threads, [&](int i) { log.Debug("TBenchmark", "linha de teste do monitor numero " + std::to_string(i)); },
      [&] { log.Flush(); });
}

Result RunSpdlog(const std::filesystem::path& folder, int threads) {
  auto pool = std::make_shared<spdlog::details::thread_pool>(kSpdlogQueue, 1);
  auto sink = std::make_shared<spdlog::sinks::basic_file_sink_mt>((folder / "spdlog.txt").string());
  auto logger = std::make_shared<spdlog::async_logger>("bench", sink, pool, spdlog::async_overflow_policy::block);
  logger->set_pattern("%Y-%m-%d %H:%M:%S %t %l : [TBenchmark] %v");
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
  const auto folder = std::filesystem::temp_directory_path() / ("oriel-bench-log-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  std::printf("%-9s %14s %14s %14s %14s %14s %14s\n", "threads", "ours p50 ns", "spdlog p50 ns", "ours p99 ns",
              "spdlog p99 ns", "ours lines/s", "spdlog lines/s");
  for (int threads : {1, 8}) {
    RunOurs(folder, threads);  // warm-up: file creation, page cache
    const Result ours = RunOurs(folder, threads);
    const Result theirs = RunSpdlog(folder, threads);
    std::printf("%-9d %14.0f %14.0f %14.0f %14.0f %14.0f %14.0f\n", threads, ours.medianNs, theirs.medianNs,
                ours.p99Ns, theirs.p99Ns, ours.linesPerSecond, theirs.linesPerSecond);
    std::printf("ratio %d thread(s): p50 latency spdlog/ours %.2f, p99 latency spdlog/ours %.2f, "
                "throughput ours/spdlog %.2f\n",
                threads, theirs.medianNs / ours.medianNs, theirs.p99Ns / ours.p99Ns,
                ours.linesPerSecond / theirs.linesPerSecond);
  }
  std::filesystem::remove_all(folder);
}
