#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// An account of the machine as the system numbers it. Windows names accounts by security
// identifiers instead: there each one met gets a number of this process's own, the same for the
// same account while the process runs.
using UserId = std::uint32_t;

// The account this process runs as (its real user).
UserId CurrentUser();

// The machine's administrator account (root; the system account on Windows).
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

// Who may change a file or folder, as its owner and permissions tell.
struct FileControl {
  std::string owner;                  // the owning account's name (its number when it has none)
  bool ownerIsAdministrator = false;  // root here
  bool groupMayWrite = false;
  bool othersMayWrite = false;

  // Nobody but the administrator may change it.
  bool OnlyAdministratorMayChange() const { return ownerIsAdministrator && !groupMayWrite && !othersMayWrite; }
};

// For the file or folder itself (a link is followed); empty when it cannot be examined.
std::optional<FileControl> ControlOf(const std::filesystem::path& path);

// The process runs with the administrator's rights.
bool RunningAsAdministrator();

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

}  // namespace platform
