#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// An account of the machine as the system numbers it.
using UserId = std::uint32_t;

// The account this process runs as (its real user).
UserId CurrentUser();

// The machine's administrator account (root).
UserId AdministratorUser();

// The account of that name; empty when there is none.
std::optional<UserId> UserNamed(const std::string& name);

// The owner of the file itself (a link is not followed); empty when it cannot be examined.
std::optional<UserId> FileOwner(const std::filesystem::path& file);

// Who may read and write a file besides its owner and group.
struct OthersAccess {
  bool Read = false;
  bool Write = false;
};

// What everybody else may do with the file itself (a link is not followed); empty when it cannot
// be examined.
std::optional<OthersAccess> FileAccessOfOthers(const std::filesystem::path& file);

// The accounts this system trusts with its credentials and lets stand for its own processes and
// files: the account it runs as, the administrator and, when one is named, the account the issuer
// runs as. A name that no account has adds nobody.
class TrustedUsers {
 public:
  explicit TrustedUsers(const std::string& issuerUser = {});

  bool Includes(UserId user) const;

 private:
  std::vector<UserId> users_;
};

// The numeric addresses of this machine (loopback, the unspecified address or one of its
// interfaces) that `host`, a name or a numeric address, stands for; empty when it stands only for
// other machines or cannot be resolved.
std::vector<std::string> LocalAddressesOf(const std::string& host);

// The owners of the TCP sockets listening on `port` that a connection to the numeric local
// `address` (IPv4 or IPv6) may reach: those bound to it and those bound to every address. Empty
// when nothing listens there; no value when the system's socket tables cannot be read.
std::optional<std::vector<UserId>> ListeningSocketOwners(const std::string& address, int port);

}  // namespace platform
