#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "TempDir.h"
#include "platform/Platform.Services.h"
#include "platform/Platform.Paths.h"

namespace {

// An operator's Oriel logs why the service manager did not start the issuer: without an answer
// from it the request fails with the reason, and the state is not taken for "not installed".
TEST(ServiceStartTest, WithoutTheSystemBusTheRequestFailsWithItsReason) {
  TempDir pasta;
  ASSERT_EQ(
      setenv("DBUS_SYSTEM_BUS_ADDRESS", ("unix:path=" + platform::Utf8FromPath(pasta / "sem-barramento")).c_str(), 1),
      0);

  std::string motivo;
  EXPECT_FALSE(platform::StartService("VeltraNFCeStarter", &motivo));
  EXPECT_NE(motivo.find("system bus"), std::string::npos) << motivo;
  EXPECT_FALSE(platform::StartService("VeltraNFCeStarter")) << "the reason is optional";
  EXPECT_EQ(platform::QueryServiceState("VeltraNFCeStarter"), platform::ServiceState::Unknown);
}

}  // namespace
