/*
 * Puts the owner questions to the system with only the test's own account at hand. A client socket
 * connected to a ScriptedHttpServer in this process gives the two ends, and PeerSocketOwnersOf
 * must answer with accounts that TrustedUsers includes, also while a second thread keeps opening
 * and closing other listeners. The remaining tests cover account lookup and the owner and access
 * of a new file and of a missing one.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "ScriptedHttpServer.h"
#include "SoqueteLocal.h"
#include "TempDir.h"
#include "platform/Platform.Connections.h"
#include "platform/Platform.Owners.h"
#include "platform/Platform.SocketOwners.h"

namespace {

using platform::UserId;

// The socket must be connected, since the far end is read from it. Seen from the client, the peer
// half is the server's address and port.
platform::TcpConnectionEnds EndsOf(const SoqueteLocal& connection) {
  const platform::ConnectionEnd local = platform::LocalEnd(connection.Soquete());
  const platform::ConnectionEnd peer = platform::PeerEnd(connection.Soquete());
  return {local.Address, local.Port, peer.Address, peer.Port};
}

// Every account the system names at the far end of a connection to our own server is trusted.
// Wine names no process for a socket, and then the system's (trusted as well).
::testing::AssertionResult HeldByUs(const std::optional<platform::PeerSocketOwners>& owners) {
  if (!owners) return ::testing::AssertionFailure() << "the system could not be asked";
  if (!owners->onThisMachine) return ::testing::AssertionFailure() << "the far end was not found here";
  // An empty list would otherwise pass the loop below without one account having been checked.
  if (owners->accounts.empty()) return ::testing::AssertionFailure() << "no account was named";
  for (const UserId account : owners->accounts)
    if (!platform::TrustedUsers().Includes(account)) return ::testing::AssertionFailure() << "account " << account;
  return ::testing::AssertionSuccess();
}

TEST(PeerSocketOwnersTest, AConnectionToOurOwnServerIsHeldByUs) {
  ScriptedHttpServer server;
  SoqueteLocal connection;
  ASSERT_TRUE(connection.ConectaA(server.Port()));
  const platform::TcpConnectionEnds ends = EndsOf(connection);
  EXPECT_EQ(ends.peerPort, server.Port());
  EXPECT_TRUE(HeldByUs(platform::PeerSocketOwnersOf(ends)));

  // Text that is no address, at either end, must give no answer at all, which is different from an
  // answer saying that the far end is not on this machine.
  for (const auto& broken : {platform::TcpConnectionEnds{"not an address", ends.localPort, ends.peerAddress, 1},
                             platform::TcpConnectionEnds{ends.localAddress, ends.localPort, "", ends.peerPort}})
    EXPECT_FALSE(platform::PeerSocketOwnersOf(broken).has_value()) << broken.localAddress << broken.peerAddress;
}

// The system's tables change while they are read when programs open and close ports; each reading
// must still give an answer, or the client would refuse to send its credentials.
TEST(PeerSocketOwnersTest, AskedWhileOtherListenersComeAndGo) {
  ScriptedHttpServer server;
  SoqueteLocal connection;
  ASSERT_TRUE(connection.ConectaA(server.Port()));
  // Shared by the two threads: the test sets it, and the churn thread looks at it between rounds,
  // so a round already begun is still completed before join returns.
  std::atomic<bool> stop{false};
  std::thread churn([&] {
    while (!stop) {
      // Declared inside the loop, so each round destroys its eight servers before the next eight
      // are made.
      std::vector<std::unique_ptr<ScriptedHttpServer>> others;
      for (int i = 0; i < 8; ++i) others.push_back(std::make_unique<ScriptedHttpServer>());
    }
  });
  int answered = 0;
  // Failed readings are counted and judged only after the join. An ASSERT in this loop would
  // return while churn is still joinable, and destroying a joinable thread ends the whole program.
  for (int reading = 0; reading < 100; ++reading)
    if (HeldByUs(platform::PeerSocketOwnersOf(EndsOf(connection)))) ++answered;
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

TEST(FileOwnerTest, OurNewFileIsOursAndAMissingOneHasNoOwner) {
  TempDir dir;
  const auto file = dir / "Implantação.ini";
  WriteWholeFile(file, "[API]\n");
  EXPECT_EQ(platform::FileOwner(file), platform::CurrentUser());
  const auto control = platform::ControlOf(file);
  // ControlOf returns an optional, so it must be known to hold an answer before the owner and the
  // write access are read from it.
  ASSERT_TRUE(control.has_value());
  EXPECT_FALSE(control->owner.empty());
  EXPECT_FALSE(control->othersMayWrite);
  // A missing file gives no value in all three questions, so it cannot be mistaken for a file that
  // others may not touch.
  EXPECT_FALSE(platform::FileOwner(dir / "ausente").has_value());
  EXPECT_FALSE(platform::FileAccessOfOthers(dir / "ausente").has_value());
  EXPECT_FALSE(platform::ControlOf(dir / "ausente").has_value());
}

}  // namespace
