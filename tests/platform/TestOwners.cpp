#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "ScriptedHttpServer.h"
#include "TempDir.h"
#include "platform/Platform.Owners.h"

namespace {

using platform::UserId;

TEST(ListeningSocketOwnersTest, OurOwnListenerIsTrustedAndAFreePortHasNone) {
  int port = 0;
  {
    ScriptedHttpServer server;
    port = server.Port();
    // Our account; Wine names no process for a socket, and then the system's (trusted as well).
    for (const std::string address : {"127.0.0.1", "::ffff:127.0.0.1"}) {
      const auto owners = platform::ListeningSocketOwners(address, port);
      ASSERT_TRUE(owners.has_value()) << address;
      ASSERT_EQ(owners->size(), 1u) << address;
      EXPECT_TRUE(platform::TrustedUsers().Includes(owners->front())) << address;
    }
    EXPECT_EQ(platform::ListeningSocketOwners("not an address", port), std::vector<UserId>{});
  }
  EXPECT_EQ(platform::ListeningSocketOwners("127.0.0.1", port), std::vector<UserId>{});
}

// The table of listeners changes while it is read when programs open and close ports; each
// reading must still give an answer, or the client would refuse to send its credentials.
TEST(ListeningSocketOwnersTest, ReadWhileOtherListenersComeAndGo) {
  ScriptedHttpServer server;
  std::atomic<bool> stop{false};
  std::thread churn([&] {
    while (!stop) {
      std::vector<std::unique_ptr<ScriptedHttpServer>> others;
      for (int i = 0; i < 8; ++i) others.push_back(std::make_unique<ScriptedHttpServer>());
    }
  });
  int answered = 0;
  for (int reading = 0; reading < 100; ++reading) {
    const auto owners = platform::ListeningSocketOwners("127.0.0.1", server.Port());
    if (owners && owners->size() == 1 && platform::TrustedUsers().Includes(owners->front())) ++answered;
  }
  stop = true;
  churn.join();
  EXPECT_EQ(answered, 100);
}

TEST(TrustedUsersTest, OurAccountAndTheAdministratorButNoAccountThatDoesNotExist) {
  const platform::TrustedUsers plain;
  EXPECT_TRUE(plain.Includes(platform::CurrentUser()));
  EXPECT_TRUE(plain.Includes(platform::AdministratorUser()));
  EXPECT_FALSE(platform::UserNamed("no-such-account-here").has_value());
  EXPECT_FALSE(platform::UserNamed("").has_value());
}

TEST(LocalAddressesOfTest, OnlyAddressesOfThisMachine) {
  EXPECT_EQ(platform::LocalAddressesOf("127.0.0.1"), std::vector<std::string>{"127.0.0.1"});
  EXPECT_EQ(platform::LocalAddressesOf("[::1]"), std::vector<std::string>{"::1"});
  EXPECT_EQ(platform::LocalAddressesOf("0.0.0.0"), std::vector<std::string>{"0.0.0.0"});
  const auto localhost = platform::LocalAddressesOf("localhost");
  EXPECT_TRUE(std::find(localhost.begin(), localhost.end(), "127.0.0.1") != localhost.end() ||
              std::find(localhost.begin(), localhost.end(), "::1") != localhost.end());
  // Documentation addresses, never assigned to a machine: not ours, and nothing is sent to check.
  EXPECT_TRUE(platform::LocalAddressesOf("192.0.2.1").empty());
  EXPECT_TRUE(platform::LocalAddressesOf("2001:db8::1").empty());
  EXPECT_TRUE(platform::LocalAddressesOf("").empty());
}

TEST(FileOwnerTest, OurNewFileIsOursAndAMissingOneHasNoOwner) {
  TempDir dir;
  const auto file = dir / "Implantação.ini";
  WriteWholeFile(file, "[API]\n");
  EXPECT_EQ(platform::FileOwner(file), platform::CurrentUser());
  const auto control = platform::ControlOf(file);
  ASSERT_TRUE(control.has_value());
  EXPECT_FALSE(control->owner.empty());
  EXPECT_FALSE(control->othersMayWrite);
  EXPECT_FALSE(platform::FileOwner(dir / "ausente").has_value());
  EXPECT_FALSE(platform::FileAccessOfOthers(dir / "ausente").has_value());
  EXPECT_FALSE(platform::ControlOf(dir / "ausente").has_value());
}

}  // namespace
