/*
 * Asks the running system which account holds the far end of a TCP connection, owns a file or
 * counts as trusted, and compares the answers with accounts the tests know. Loopback sockets are
 * opened here, or the listener in a child running as another account, and the two ends seen by the
 * connecting socket go to PeerSocketOwnersOf, whose answer HeldOnlyBy judges. The parts that need
 * a second account are skipped where ProcessoDeOutroUsuario::Possivel() is false.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <utility>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include "ProcessoDeOutroUsuario.h"
#include "TempDir.h"
#include "platform/Platform.Connections.h"
#include "platform/Platform.Owners.h"
#include "platform/Platform.SocketOwners.h"

namespace {

using platform::UserId;

// A TCP socket of the test, closed when it goes: a listener on a loopback address, or a
// connection made to one.
class TestSocket {
 public:
  // On "127.0.0.1", "::1" or "::" (every address, IPv4 ones too), at a port the system chooses.
  static TestSocket Listening(const std::string& address) {
    const bool v6 = address.find(':') != std::string::npos;
    TestSocket listener(socket(v6 ? AF_INET6 : AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_storage local{};
    socklen_t size = Fill(local, address, 0);
    EXPECT_EQ(bind(listener.fd_, reinterpret_cast<sockaddr*>(&local), size), 0) << address;
    EXPECT_EQ(listen(listener.fd_, 4), 0) << address;
    // With port 0 bound, only the kernel knows the number it chose, so it is read back over the
    // same storage. It arrives in network byte order.
    EXPECT_EQ(getsockname(listener.fd_, reinterpret_cast<sockaddr*>(&local), &size), 0);
    listener.port_ = ntohs(v6 ? reinterpret_cast<sockaddr_in6*>(&local)->sin6_port
                              : reinterpret_cast<sockaddr_in*>(&local)->sin_port);
    return listener;
  }

  static TestSocket ConnectedTo(const std::string& address, int port) {
    sockaddr_storage peer{};
    const socklen_t size = Fill(peer, address, port);
    TestSocket connection(socket(peer.ss_family, SOCK_STREAM | SOCK_CLOEXEC, 0));
    // This returns once the kernel has queued the connection at the listener, before any Accept,
    // which is what lets a test ask about a connection still waiting.
    EXPECT_EQ(connect(connection.fd_, reinterpret_cast<sockaddr*>(&peer), size), 0) << address << " " << port;
    return connection;
  }

  // The source is left with -1, which the destructor passes over, so the descriptor is closed
  // once.
  TestSocket(TestSocket&& other) noexcept : fd_(std::exchange(other.fd_, -1)), port_(other.port_) {}
  TestSocket& operator=(TestSocket&&) = delete;
  ~TestSocket() {
    if (fd_ >= 0) close(fd_);
  }

  int Port() const { return port_; }
  // Takes one waiting connection from the queue. The listener blocks, so without an earlier
  // ConnectedTo this would wait for good.
  TestSocket Accept() const { return TestSocket(accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC)); }
  // Both ends as this socket sees them: called on the connecting side, the peer half is the
  // listener's address and port, and that is the half whose owners are asked for.
  platform::TcpConnectionEnds Ends() const {
    const platform::ConnectionEnd local = platform::LocalEnd(fd_);
    const platform::ConnectionEnd peer = platform::PeerEnd(fd_);
    return {local.Address, local.Port, peer.Address, peer.Port};
  }

 private:
  // Descriptors from socket and accept4 all pass here, so a -1 is reported as a test failure at
  // once, although the object is still made.
  explicit TestSocket(int fd) : fd_(fd) { EXPECT_GE(fd, 0); }

  // Returns the length of the family's own structure, which goes to bind and connect in place of
  // the larger storage size. The storage must arrive zeroed, as both callers pass it, because only
  // the family, port and address are written.
  static socklen_t Fill(sockaddr_storage& storage, const std::string& address, int port) {
    if (address.find(':') == std::string::npos) {
      auto* v4 = reinterpret_cast<sockaddr_in*>(&storage);
      v4->sin_family = AF_INET;
      v4->sin_port = htons(static_cast<std::uint16_t>(port));
      EXPECT_EQ(inet_pton(AF_INET, address.c_str(), &v4->sin_addr), 1) << address;
      return sizeof(sockaddr_in);
    }
    auto* v6 = reinterpret_cast<sockaddr_in6*>(&storage);
    v6->sin6_family = AF_INET6;
    v6->sin6_port = htons(static_cast<std::uint16_t>(port));
    EXPECT_EQ(inet_pton(AF_INET6, address.c_str(), &v6->sin6_addr), 1) << address;
    return sizeof(sockaddr_in6);
  }

  int fd_;
  int port_ = 0;
};

// Every account named at the far end is `account`, and at least one is named.
::testing::AssertionResult HeldOnlyBy(const std::optional<platform::PeerSocketOwners>& owners, UserId account) {
  if (!owners) return ::testing::AssertionFailure() << "the kernel could not be asked";
  if (!owners->onThisMachine) return ::testing::AssertionFailure() << "the far end was not found here";
  // Without this check an empty list would skip the loop below and pass.
  if (owners->accounts.empty()) return ::testing::AssertionFailure() << "no account was named";
  for (const UserId found : owners->accounts)
    if (found != account) return ::testing::AssertionFailure() << "account " << found << ", not " << account;
  return ::testing::AssertionSuccess();
}

// The kernel's answer for the one connection, whatever the family, and while the connection waits
// to be accepted as well as once it is.
TEST(PeerSocketOwnersTest, TheKernelNamesOurAccountAtEitherFamilysFarEnd) {
  struct Case {
    const char* listenOn;
    const char* connectTo;
  };
  for (const Case c :
       {Case{"127.0.0.1", "127.0.0.1"}, Case{"::1", "::1"}, Case{"::", "127.0.0.1"}, Case{"::", "::1"}}) {
    SCOPED_TRACE(std::string(c.listenOn) + " reached at " + c.connectTo);
    const TestSocket listener = TestSocket::Listening(c.listenOn);
    const TestSocket connection = TestSocket::ConnectedTo(c.connectTo, listener.Port());
    EXPECT_EQ(connection.Ends().peerPort, listener.Port());
    EXPECT_TRUE(HeldOnlyBy(platform::PeerSocketOwnersOf(connection.Ends()), platform::CurrentUser()));
    // Kept in a variable so the far end stays open for the second question; an unnamed result
    // would be closed at once.
    const TestSocket accepted = listener.Accept();
    EXPECT_TRUE(HeldOnlyBy(platform::PeerSocketOwnersOf(connection.Ends()), platform::CurrentUser()));
  }
}

// As an attacker would open it, on either loopback address: the kernel names its account, never
// the administrator's while the connection waits to be accepted.
TEST(PeerSocketOwnersTest, AListenerOfAnotherAccountIsNamedAsIts) {
  if (!ProcessoDeOutroUsuario::Possivel()) GTEST_SKIP() << "needs root, to listen as another account";
  for (const std::string address : {"127.0.0.1", "::1"}) {
    auto attacker = ProcessoDeOutroUsuario::Escutando(address);
    ASSERT_TRUE(attacker.Pronto()) << "the child could not become nobody and listen on " << address;
    const TestSocket connection = TestSocket::ConnectedTo(address, attacker.Porta());
    EXPECT_TRUE(HeldOnlyBy(platform::PeerSocketOwnersOf(connection.Ends()), ProcessoDeOutroUsuario::kNobody))
        << address;
    // Naming the account is of use only if it also falls outside the trusted set.
    EXPECT_FALSE(platform::TrustedUsers().Includes(ProcessoDeOutroUsuario::kNobody));
  }
}

TEST(TrustedUsersTest, OursRootAndTheIssuersAccountOnly) {
  const platform::TrustedUsers plain;
  EXPECT_TRUE(plain.Includes(platform::CurrentUser()));
  EXPECT_TRUE(plain.Includes(platform::AdministratorUser()));
  EXPECT_FALSE(plain.Includes(ProcessoDeOutroUsuario::kNobody));

  const auto nobody = platform::UserNamed("nobody");
  ASSERT_TRUE(nobody.has_value()) << "the machine has no account nobody";
  // A name given to the constructor widens the set by that account; the plain set above refused
  // it.
  EXPECT_TRUE(platform::TrustedUsers("nobody").Includes(*nobody));
  EXPECT_FALSE(platform::UserNamed("no-such-account-here").has_value());
  // A name without an account adds nobody, and the set does not open up to others because the
  // lookup failed.
  EXPECT_FALSE(platform::TrustedUsers("no-such-account-here").Includes(*nobody));
}

TEST(FileOwnerTest, TheFileItselfAndWhatOthersMayDo) {
  TempDir dir;
  const auto file = dir / "Implantacao.ini";
  WriteWholeFile(file, "[API]\n");
  EXPECT_EQ(platform::FileOwner(file), platform::CurrentUser());
  struct Case {
    mode_t mode;
    bool read;
    bool write;
  };
  // The last octal digit decides: 4 in 0644 is read, 2 in 0602 is write, 6 in 0666 is both. 0640
  // lets the group read, and that is not reported as access of others.
  for (const Case c : {Case{0600, false, false}, Case{0640, false, false}, Case{0644, true, false},
                       Case{0602, false, true}, Case{0666, true, true}}) {
    ASSERT_EQ(chmod(file.c_str(), c.mode), 0);
    const auto access = platform::FileAccessOfOthers(file);
    ASSERT_TRUE(access.has_value());
    EXPECT_EQ(access->Read, c.read) << std::oct << c.mode;
    EXPECT_EQ(access->Write, c.write) << std::oct << c.mode;
  }
  EXPECT_FALSE(platform::FileOwner(dir / "ausente").has_value());
  EXPECT_FALSE(platform::FileAccessOfOthers(dir / "ausente").has_value());

  // Skipping returns from the test, so the part that needs root comes after the checks that any
  // account can run.
  if (!ProcessoDeOutroUsuario::Possivel()) GTEST_SKIP() << "needs root, to give a file to another account";
  // A link of another account is examined itself, never the file it points at.
  const auto link = dir / "finalizaemissor.txt";
  std::filesystem::create_symlink(file, link);
  // lchown changes the link itself. chown would follow it and give the target away, and the check
  // below would then pass even if FileOwner followed links.
  ASSERT_EQ(lchown(link.c_str(), ProcessoDeOutroUsuario::kNobody, ProcessoDeOutroUsuario::kNobody), 0);
  EXPECT_EQ(platform::FileOwner(link), ProcessoDeOutroUsuario::kNobody);
}

}  // namespace
