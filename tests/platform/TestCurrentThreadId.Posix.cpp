// Linux numbers the main thread as the process and lists each thread in /proc.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>
#include <unistd.h>

#include "platform/Platform.Threads.h"
#include "platform/Platform.Paths.h"

namespace {

TEST(CurrentThreadIdTest, IsTheKernelsIdOfEachThread) {
  // The main thread's id is the process id; another thread has its own, listed in /proc.
  EXPECT_EQ(platform::CurrentThreadId(), static_cast<std::uint32_t>(getpid()));
  std::uint32_t outra = 0;
  bool listada = false;
  std::thread([&] {
    outra = platform::CurrentThreadId();
    listada = std::filesystem::exists(platform::PathFromUtf8("/proc/self/task/" + std::to_string(outra)));
  }).join();
  EXPECT_NE(outra, platform::CurrentThreadId());
  EXPECT_NE(outra, 0u);
  EXPECT_TRUE(listada);
}

}  // namespace
