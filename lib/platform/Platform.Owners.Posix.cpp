#include "platform/Platform.Owners.Posix.h"

#include "Platform.Owners.Addresses.h"
#include "Platform.Owners.Stat.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <ifaddrs.h>
#include <memory>
#include <pwd.h>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

using addresses::Address;
using addresses::Target;

constexpr char kListenState[] = "0A";

// The kernel prints each 32-bit word of an address as the hexadecimal of its value in memory, so
// copying the parsed word back into memory restores the address's bytes.
std::optional<Address> ParseKernelAddress(std::string_view hex) {
  if (hex.size() != 8 && hex.size() != 32) return std::nullopt;
  Address address{};
  for (std::size_t word = 0; word * 8 < hex.size(); ++word) {
    const std::string part(hex.substr(word * 8, 8));
    char* end = nullptr;
    const auto value = static_cast<std::uint32_t>(std::strtoul(part.c_str(), &end, 16));
    if (end != part.c_str() + part.size()) return std::nullopt;
    std::memcpy(address.data() + word * 4, &value, 4);
  }
  return address;
}

// Adds the owners of the listening sockets of one table ("net/tcp" or "net/tcp6"); false when
// the table cannot be read.
bool AddOwnersFromTable(const std::filesystem::path& table, bool v4Table, const Target& target, int port,
                        std::vector<UserId>& owners) {
  std::ifstream in(table);
  if (!in) return false;
  std::string line;
  std::getline(in, line);  // the column titles
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string slot, local, remote, state, queues, timer, retransmits, uid;
    if (!(fields >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> uid)) continue;
    if (state != kListenState) continue;
    const auto colon = local.find(':');
    if (colon == std::string::npos) continue;
    if (std::strtol(local.c_str() + colon + 1, nullptr, 16) != port) continue;
    const auto address = ParseKernelAddress(std::string_view(local).substr(0, colon));
    if (!address || !addresses::Reaches(target, *address, v4Table)) continue;
    owners.push_back(static_cast<UserId>(std::strtoul(uid.c_str(), nullptr, 10)));
  }
  return true;
}

std::vector<Target> InterfaceAddresses() {
  std::vector<Target> found;
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return found;
  const std::unique_ptr<ifaddrs, void (*)(ifaddrs*)> owned(list, freeifaddrs);
  for (const ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next) {
    if (const auto target = addresses::TargetOf(entry->ifa_addr)) found.push_back(*target);
  }
  return found;
}

}  // namespace

UserId CurrentUser() { return getuid(); }

UserId AdministratorUser() { return 0; }

std::optional<UserId> UserNamed(const std::string& name) {
  if (name.empty()) return std::nullopt;
  passwd entry{};
  passwd* result = nullptr;
  std::vector<char> buffer(16384);
  if (getpwnam_r(name.c_str(), &entry, buffer.data(), buffer.size(), &result) != 0 || result == nullptr) {
    return std::nullopt;
  }
  return result->pw_uid;
}

std::optional<UserId> FileOwner(const std::filesystem::path& file) {
  struct stat info {};
  if (lstat(file.c_str(), &info) != 0) return std::nullopt;
  return info.st_uid;
}

std::optional<OthersAccess> FileAccessOfOthers(const std::filesystem::path& file) {
  struct stat info {};
  if (lstat(file.c_str(), &info) != 0) return std::nullopt;
  return OthersAccess{(info.st_mode & S_IROTH) != 0, (info.st_mode & S_IWOTH) != 0};
}

std::optional<FileControl> ControlOf(const std::filesystem::path& path) {
  struct stat status {};
  if (stat(path.c_str(), &status) != 0) return std::nullopt;
  return ControlOfStatus(status);
}

FileControl ControlOfStatus(const struct stat& status) {
  FileControl control;
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* owner = nullptr;
  control.owner = getpwuid_r(status.st_uid, &entry, buffer.data(), buffer.size(), &owner) == 0 && owner
                      ? owner->pw_name
                      : std::to_string(status.st_uid);
  control.ownerIsAdministrator = status.st_uid == 0;
  control.groupMayWrite = (status.st_mode & S_IWGRP) != 0;
  control.othersMayWrite = (status.st_mode & S_IWOTH) != 0;
  return control;
}

bool RunningAsAdministrator() { return geteuid() == 0; }

std::vector<std::string> LocalAddressesOf(const std::string& host) {
  return addresses::LocalAddressesOf(host, InterfaceAddresses());
}

std::optional<std::vector<UserId>> ListeningSocketOwners(const std::string& address, int port,
                                                         const std::filesystem::path& procFolder) {
  const auto target = addresses::ParseNumeric(address);
  if (!target) return std::vector<UserId>{};
  std::vector<UserId> owners;
  if (!AddOwnersFromTable(procFolder / "net" / "tcp", true, *target, port, owners)) return std::nullopt;
  // A kernel without IPv6 has no second table.
  AddOwnersFromTable(procFolder / "net" / "tcp6", false, *target, port, owners);
  return owners;
}

std::optional<std::vector<UserId>> ListeningSocketOwners(const std::string& address, int port) {
  return ListeningSocketOwners(address, port, "/proc");
}

}  // namespace platform
