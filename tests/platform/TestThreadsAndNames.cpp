#include <gtest/gtest.h>

#include <filesystem>
#include <utility>
#include <string>
#include <thread>
#include <unistd.h>

#include "TempDir.h"
#include "platform/Platform.Machine.h"
#include "platform/Platform.Threads.h"
#include "platform/Platform.TypeNames.h"

namespace ns {
struct EFalhaDeTeste {};
template <typename T>
struct Caixa {};
}  // namespace ns

namespace {

TEST(CurrentThreadIdTest, IsTheKernelsIdOfEachThread) {
  // The main thread's id is the process id; another thread has its own, listed in /proc.
  EXPECT_EQ(platform::CurrentThreadId(), static_cast<std::uint32_t>(getpid()));
  std::uint32_t outra = 0;
  bool listada = false;
  std::thread([&] {
    outra = platform::CurrentThreadId();
    listada = std::filesystem::exists("/proc/self/task/" + std::to_string(outra));
  }).join();
  EXPECT_NE(outra, platform::CurrentThreadId());
  EXPECT_NE(outra, 0u);
  EXPECT_TRUE(listada);
}

TEST(ReadableTypeNameTest, NamesTypesAsTheSourceWritesThem) {
  const std::pair<std::string, std::string> casos[] = {
      {platform::ReadableTypeName(typeid(int)), "int"},
      {platform::ReadableTypeName(typeid(ns::EFalhaDeTeste)), "ns::EFalhaDeTeste"},
      {platform::ReadableTypeName(typeid(ns::Caixa<long>)), "ns::Caixa<long>"},
  };
  for (const auto& [obtido, esperado] : casos) EXPECT_EQ(obtido, esperado);
}

TEST(HostNameTest, IsTheKernelsHostName) {
  std::string esperado = ReadWholeFile("/proc/sys/kernel/hostname");
  while (!esperado.empty() && esperado.back() == '\n') esperado.pop_back();
  EXPECT_EQ(platform::HostName(), esperado);
}

}  // namespace
