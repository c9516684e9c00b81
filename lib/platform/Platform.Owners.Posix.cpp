#include "platform/Platform.Owners.Posix.h"

#include <algorithm>
#include <array>
#include <arpa/inet.h>
#include <cstring>
#include <fstream>
#include <ifaddrs.h>
#include <memory>
#include <netdb.h>
#include <pwd.h>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

constexpr char kListenState[] = "0A";

using Address = std::array<unsigned char, 16>;  // an IPv4 address fills the first four bytes

struct Target {
  bool v4 = false;
  Address bytes{};
};

// The IPv4 address inside an IPv4-mapped IPv6 address (::ffff:a.b.c.d).
std::optional<Address> MappedV4(const Address& v6) {
  static constexpr unsigned char prefix[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff};
  if (std::memcmp(v6.data(), prefix, sizeof prefix) != 0) return std::nullopt;
  Address v4{};
  std::memcpy(v4.data(), v6.data() + 12, 4);
  return v4;
}

std::optional<Target> ParseNumeric(const std::string& text) {
  Target target;
  if (inet_pton(AF_INET, text.c_str(), target.bytes.data()) == 1) {
    target.v4 = true;
    return target;
  }
  if (inet_pton(AF_INET6, text.c_str(), target.bytes.data()) != 1) return std::nullopt;
  if (const auto v4 = MappedV4(target.bytes)) return Target{true, *v4};
  return target;
}

bool IsZero(const Address& address, std::size_t size) {
  return std::all_of(address.begin(), address.begin() + static_cast<std::ptrdiff_t>(size),
                     [](unsigned char b) { return b == 0; });
}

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

// Whether a connection to `target` may reach a socket listening at `local` (an address of the
// IPv4 table when `v4Table`, else of the IPv6 one). A socket on every IPv6 address is taken to
// accept IPv4 too, as it does unless it was made IPv6-only.
bool Reaches(const Target& target, const Address& local, bool v4Table) {
  if (v4Table) return target.v4 && (IsZero(local, 4) || std::memcmp(local.data(), target.bytes.data(), 4) == 0);
  if (IsZero(local, 16)) return true;
  if (target.v4) {
    const auto mapped = MappedV4(local);
    return mapped && std::memcmp(mapped->data(), target.bytes.data(), 4) == 0;
  }
  return local == target.bytes;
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
    if (!address || !Reaches(target, *address, v4Table)) continue;
    owners.push_back(static_cast<UserId>(std::strtoul(uid.c_str(), nullptr, 10)));
  }
  return true;
}

bool IsLoopbackOrUnspecified(const Target& target) {
  if (target.v4) return target.bytes[0] == 127 || IsZero(target.bytes, 4);
  static constexpr Address loopback{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
  return target.bytes == loopback || IsZero(target.bytes, 16);
}

std::optional<Target> TargetOf(const sockaddr* address) {
  if (address == nullptr) return std::nullopt;
  Target target;
  if (address->sa_family == AF_INET) {
    target.v4 = true;
    std::memcpy(target.bytes.data(), &reinterpret_cast<const sockaddr_in*>(address)->sin_addr, 4);
    return target;
  }
  if (address->sa_family != AF_INET6) return std::nullopt;
  std::memcpy(target.bytes.data(), &reinterpret_cast<const sockaddr_in6*>(address)->sin6_addr, 16);
  if (const auto v4 = MappedV4(target.bytes)) return Target{true, *v4};
  return target;
}

bool SameTarget(const Target& a, const Target& b) { return a.v4 == b.v4 && a.bytes == b.bytes; }

std::vector<Target> InterfaceAddresses() {
  std::vector<Target> found;
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return found;
  const std::unique_ptr<ifaddrs, void (*)(ifaddrs*)> owned(list, freeifaddrs);
  for (const ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next) {
    if (const auto target = TargetOf(entry->ifa_addr)) found.push_back(*target);
  }
  return found;
}

std::string NumericText(const Target& target) {
  char text[INET6_ADDRSTRLEN] = {};
  inet_ntop(target.v4 ? AF_INET : AF_INET6, target.bytes.data(), text, sizeof text);
  return text;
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

TrustedUsers::TrustedUsers(const std::string& issuerUser) : users_{CurrentUser(), AdministratorUser()} {
  if (const auto issuer = UserNamed(issuerUser)) users_.push_back(*issuer);
}

bool TrustedUsers::Includes(UserId user) const { return std::find(users_.begin(), users_.end(), user) != users_.end(); }

std::vector<std::string> LocalAddressesOf(const std::string& host) {
  std::string name = host;
  if (name.size() >= 2 && name.front() == '[' && name.back() == ']') name = name.substr(1, name.size() - 2);
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* list = nullptr;
  if (name.empty() || getaddrinfo(name.c_str(), nullptr, &hints, &list) != 0) return {};
  const std::unique_ptr<addrinfo, void (*)(addrinfo*)> owned(list, freeaddrinfo);
  const std::vector<Target> interfaces = InterfaceAddresses();
  std::vector<std::string> local;
  for (const addrinfo* entry = list; entry != nullptr; entry = entry->ai_next) {
    const auto target = TargetOf(entry->ai_addr);
    if (!target) continue;
    const bool ours =
        IsLoopbackOrUnspecified(*target) ||
        std::any_of(interfaces.begin(), interfaces.end(), [&](const Target& own) { return SameTarget(own, *target); });
    const std::string text = NumericText(*target);
    if (ours && std::find(local.begin(), local.end(), text) == local.end()) local.push_back(text);
  }
  return local;
}

std::optional<std::vector<UserId>> ListeningSocketOwners(const std::string& address, int port,
                                                         const std::filesystem::path& procFolder) {
  const auto target = ParseNumeric(address);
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
