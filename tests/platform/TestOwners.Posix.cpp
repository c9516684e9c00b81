#include <gtest/gtest.h>

#include <algorithm>
#include <arpa/inet.h>
#include <cstdio>
#include <cstring>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include "ProcessoDeOutroUsuario.h"
#include "TempDir.h"
#include "platform/Platform.Owners.Posix.h"

namespace {

using platform::UserId;

std::vector<UserId> Sorted(std::vector<UserId> ids) {
  std::sort(ids.begin(), ids.end());
  return ids;
}

// An address as the kernel's socket tables print it: each 32-bit word of the address, as it lies in
// memory, in hexadecimal.
std::string KernelHex(int family, const std::string& numeric) {
  unsigned char bytes[16] = {};
  EXPECT_EQ(inet_pton(family, numeric.c_str(), bytes), 1) << numeric;
  const std::size_t size = family == AF_INET ? 4 : 16;
  std::string hex;
  for (std::size_t word = 0; word < size; word += 4) {
    std::uint32_t value = 0;
    std::memcpy(&value, bytes + word, 4);
    char text[9];
    std::snprintf(text, sizeof text, "%08X", value);
    hex += text;
  }
  return hex;
}

// A /proc with only the two socket tables, each line a socket: address, port, state and owner.
class FakeSocketTables {
 public:
  struct Socket {
    std::string address;
    int port;
    const char* state;  // "0A" listening, "01" connected
    UserId uid;
  };

  FakeSocketTables(const std::vector<Socket>& v4, const std::vector<Socket>& v6) {
    std::filesystem::create_directories(dir_ / "net");
    WriteWholeFile(dir_ / "net" / "tcp", Table(AF_INET, v4));
    WriteWholeFile(dir_ / "net" / "tcp6", Table(AF_INET6, v6));
  }
  const std::filesystem::path& path() const { return dir_.path(); }

 private:
  static std::string Table(int family, const std::vector<Socket>& sockets) {
    std::string text =
        "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  timeout inode\n";
    int slot = 0;
    for (const Socket& s : sockets) {
      char port[5];
      std::snprintf(port, sizeof port, "%04X", s.port);
      const std::string zero = family == AF_INET ? "00000000" : std::string(32, '0');
      text += "   " + std::to_string(slot++) + ": " + KernelHex(family, s.address) + ":" + port + " " + zero +
              ":0000 " + s.state + " 00000000:00000000 00:00000000 00000000  " + std::to_string(s.uid) +
              "        0 12345 1 0000000000000000 100 0 0 10 0\n";
    }
    return text;
  }
  TempDir dir_;
};

TEST(ListeningSocketOwnersTest, EveryListenerAConnectionMayReachCounts) {
  const FakeSocketTables proc(
      {
          {"127.0.0.1", 8080, "0A", 1000},
          {"0.0.0.0", 8080, "0A", 1001},
          {"127.0.0.2", 8080, "0A", 1002},
          {"127.0.0.1", 8080, "01", 1003},  // a connection, not a listener
          {"127.0.0.1", 8081, "0A", 1004},  // another port
      },
      {
          {"::1", 8080, "0A", 1005},
          {"::", 8080, "0A", 1006},  // every address, IPv4 too
          {"::ffff:127.0.0.1", 8080, "0A", 1007},
          {"::ffff:127.0.0.3", 8080, "0A", 1008},
      });
  struct Case {
    std::string address;
    std::vector<UserId> owners;
  };
  const Case cases[] = {
      {"127.0.0.1", {1000, 1001, 1006, 1007}},
      {"::ffff:127.0.0.1", {1000, 1001, 1006, 1007}},
      {"127.0.0.2", {1001, 1002, 1006}},
      {"::1", {1005, 1006}},
      {"not an address", {}},
  };
  for (const Case& c : cases) {
    const auto owners = platform::ListeningSocketOwners(c.address, 8080, proc.path());
    ASSERT_TRUE(owners.has_value()) << c.address;
    EXPECT_EQ(Sorted(*owners), c.owners) << c.address;
  }
  EXPECT_EQ(platform::ListeningSocketOwners("127.0.0.1", 9999, proc.path()), std::vector<UserId>{});
  EXPECT_FALSE(platform::ListeningSocketOwners("127.0.0.1", 8080, proc.path() / "ausente").has_value());
}

TEST(ListeningSocketOwnersTest, WithoutTheIPv6TableTheIPv4OneStillAnswers) {
  const FakeSocketTables proc({{"127.0.0.1", 8080, "0A", 1000}}, {});
  std::filesystem::remove(proc.path() / "net" / "tcp6");
  EXPECT_EQ(platform::ListeningSocketOwners("127.0.0.1", 8080, proc.path()), std::vector<UserId>{1000});
}

// The real kernel: a listener of ours, and one of another account as an attacker would open it.
TEST(ListeningSocketOwnersTest, TheKernelNamesTheAccountOfEachListener) {
  const int ours = socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(ours, 0);
  sockaddr_in local{};
  local.sin_family = AF_INET;
  local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof local;
  ASSERT_EQ(bind(ours, reinterpret_cast<sockaddr*>(&local), size), 0);
  ASSERT_EQ(listen(ours, 1), 0);
  ASSERT_EQ(getsockname(ours, reinterpret_cast<sockaddr*>(&local), &size), 0);
  const int port = ntohs(local.sin_port);
  EXPECT_EQ(platform::ListeningSocketOwners("127.0.0.1", port), std::vector<UserId>{platform::CurrentUser()});
  close(ours);
  EXPECT_EQ(platform::ListeningSocketOwners("127.0.0.1", port), std::vector<UserId>{});

  if (!ProcessoDeOutroUsuario::Possivel()) GTEST_SKIP() << "needs root, to open a listener as another account";
  auto attacker = ProcessoDeOutroUsuario::Escutando("127.0.0.1");
  ASSERT_TRUE(attacker.Pronto()) << "the child could not become nobody and listen";
  const auto owners = platform::ListeningSocketOwners("127.0.0.1", attacker.Porta());
  EXPECT_EQ(owners, std::vector<UserId>{ProcessoDeOutroUsuario::kNobody});
  EXPECT_FALSE(platform::TrustedUsers().Includes(ProcessoDeOutroUsuario::kNobody));
}

TEST(TrustedUsersTest, OursRootAndTheIssuersAccountOnly) {
  const platform::TrustedUsers plain;
  EXPECT_TRUE(plain.Includes(platform::CurrentUser()));
  EXPECT_TRUE(plain.Includes(platform::AdministratorUser()));
  EXPECT_FALSE(plain.Includes(ProcessoDeOutroUsuario::kNobody));

  const auto nobody = platform::UserNamed("nobody");
  ASSERT_TRUE(nobody.has_value()) << "the machine has no account nobody";
  EXPECT_TRUE(platform::TrustedUsers("nobody").Includes(*nobody));
  EXPECT_FALSE(platform::UserNamed("no-such-account-here").has_value());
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

  if (!ProcessoDeOutroUsuario::Possivel()) GTEST_SKIP() << "needs root, to give a file to another account";
  // A link of another account is examined itself, never the file it points at.
  const auto link = dir / "finalizaemissor.txt";
  std::filesystem::create_symlink(file, link);
  ASSERT_EQ(lchown(link.c_str(), ProcessoDeOutroUsuario::kNobody, ProcessoDeOutroUsuario::kNobody), 0);
  EXPECT_EQ(platform::FileOwner(link), ProcessoDeOutroUsuario::kNobody);
}

}  // namespace
