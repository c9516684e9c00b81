/*
 * Checks that type names come out as written in C++ source, and that the host name matches the
 * kernel's own.
 */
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
// Kept out of the unnamed namespace, which would otherwise become part of the readable name.
struct EFalhaDeTeste {};
template <typename T>
struct Caixa {};
}  // namespace ns

namespace {

TEST(ReadableTypeNameTest, NamesTypesAsTheSourceWritesThem) {
  const std::pair<std::string, std::string> casos[] = {
      {platform::ReadableTypeName(typeid(int)), "int"},
      {platform::ReadableTypeName(typeid(ns::EFalhaDeTeste)), "ns::EFalhaDeTeste"},
      {platform::ReadableTypeName(typeid(ns::Caixa<long>)), "ns::Caixa<long>"},
  };
  for (const auto& [obtido, esperado] : casos) EXPECT_EQ(obtido, esperado);
}

TEST(HostNameTest, IsTheKernelsHostName) {
  // The kernel's file closes with a newline that is no part of the name, so it is trimmed before
  // comparing.
  std::string esperado = ReadWholeFile("/proc/sys/kernel/hostname");
  while (!esperado.empty() && esperado.back() == '\n') esperado.pop_back();
  EXPECT_EQ(platform::HostName(), esperado);
}

}  // namespace
