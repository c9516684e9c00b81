#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "TempDir.h"
#include "platform/Platform.Registro.h"

namespace {

int OpenDescriptorCount() {
  int count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) ++count;
  return count;
}

// A store file that is not a database fails every call; each failed call must still close the file
// it opened, or a long-running program runs out of descriptors (and hands them to what it starts).
TEST(RegistryStoreTest, CallsOnAStoreThatCannotBeReadLeaveNoDescriptorOpen) {
  TempDir dir;
  WriteWholeFile(dir / "registro.db", std::string(8192, 'x'));
  platform::RegistryStore store(dir / "registro.db");
  const int before = OpenDescriptorCount();
  for (int i = 0; i < 3; ++i) {
    try {
      store.KeyExists("Veltra");
    } catch (const std::exception&) {}
    try {
      store.CreateKey("Veltra");
    } catch (const std::exception&) {}
    try {
      store.DeleteValue("Veltra", "CaminhoBD");
    } catch (const std::exception&) {}
  }
  EXPECT_EQ(OpenDescriptorCount(), before);
}

}  // namespace
