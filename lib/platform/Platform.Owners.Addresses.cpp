/*
 * Tells whether a listener's local address would receive a connection to a target, and which
 * addresses of a host belong to this machine. Numeric texts and socket addresses both become
 * targets through FromBytes, which reduces IPv4 carried inside IPv6 to plain IPv4, so one address
 * compares equal however it was written. An IPv4 address occupies the first four bytes of the
 * array.
 */
#include "Platform.Owners.Addresses.h"

#include <algorithm>
#include <cstring>

namespace platform::addresses {
namespace {

std::optional<Address> MappedV4(const Address& v6) {
  static constexpr unsigned char prefix[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff};
  if (std::memcmp(v6.data(), prefix, sizeof prefix) != 0) return std::nullopt;
  Address v4{};
  std::memcpy(v4.data(), v6.data() + 12, 4);
  return v4;
}

bool IsZero(const Address& address, std::size_t size) {
  return std::all_of(address.begin(), address.begin() + static_cast<std::ptrdiff_t>(size),
                     [](unsigned char b) { return b == 0; });
}

Target FromBytes(const void* bytes, bool v4) {
  Target target;
  target.v4 = v4;
  std::memcpy(target.bytes.data(), bytes, v4 ? 4 : 16);
  if (v4) return target;
  if (const auto mapped = MappedV4(target.bytes)) return Target{true, *mapped};
  return target;
}

bool IsLoopbackOrUnspecified(const Target& target) {
  if (target.v4) return target.bytes[0] == 127 || IsZero(target.bytes, 4);
  static constexpr Address loopback{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
  return target.bytes == loopback || IsZero(target.bytes, 16);
}

std::string NumericText(const Target& target) {
  char text[INET6_ADDRSTRLEN] = {};
  inet_ntop(target.v4 ? AF_INET : AF_INET6, target.bytes.data(), text, sizeof text);
  return text;
}

}  // namespace

// All of the array is compared, so for IPv4 the bytes after the fourth must agree too.
bool operator==(const Target& a, const Target& b) { return a.v4 == b.v4 && a.bytes == b.bytes; }

std::optional<Target> ParseNumeric(const std::string& text) {
  unsigned char bytes[16] = {};
  if (inet_pton(AF_INET, text.c_str(), bytes) == 1) return FromBytes(bytes, true);
  if (inet_pton(AF_INET6, text.c_str(), bytes) == 1) return FromBytes(bytes, false);
  return std::nullopt;
}

std::optional<Target> TargetOf(const sockaddr* address) {
  if (address == nullptr) return std::nullopt;
  if (address->sa_family == AF_INET) return FromBytes(&reinterpret_cast<const sockaddr_in*>(address)->sin_addr, true);
  if (address->sa_family == AF_INET6)
    return FromBytes(&reinterpret_cast<const sockaddr_in6*>(address)->sin6_addr, false);
  return std::nullopt;
}

bool Reaches(const Target& target, const Address& local, bool v4Listener) {
  if (v4Listener) return target.v4 && (IsZero(local, 4) || std::memcmp(local.data(), target.bytes.data(), 4) == 0);
  // A listener on :: counts as reaching IPv4 targets too, as a dual-stack socket does.
  if (IsZero(local, 16)) return true;
  if (target.v4) {
    const auto mapped = MappedV4(local);
    return mapped && std::memcmp(mapped->data(), target.bytes.data(), 4) == 0;
  }
  return local == target.bytes;
}

std::vector<std::string> LocalAddressesOf(const std::string& host, const std::vector<Target>& interfaces) {
  std::string name = host;
  // An IPv6 address may come in brackets, as in a URL: "[::1]" becomes "::1", which getaddrinfo
  // understands.
  if (name.size() >= 2 && name.front() == '[' && name.back() == ']') name = name.substr(1, name.size() - 2);
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  // Fixing the socket type keeps getaddrinfo from listing an address once for each type.
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* resolved = nullptr;
  // A host name is plain ASCII (one of other letters travels in its ASCII form), so on Windows too
  // the narrow call serves.
  if (name.empty() || getaddrinfo(name.c_str(), nullptr, &hints, &resolved) != 0) return {};
  std::vector<std::string> local;
  for (const addrinfo* entry = resolved; entry != nullptr; entry = entry->ai_next) {
    const auto target = TargetOf(entry->ai_addr);
    if (!target) continue;
    const bool ours = IsLoopbackOrUnspecified(*target) ||
                      std::find(interfaces.begin(), interfaces.end(), *target) != interfaces.end();
    const std::string text = NumericText(*target);
    // Duplicates are dropped by their text, and the resolver's order is kept.
    if (ours && std::find(local.begin(), local.end(), text) == local.end()) local.push_back(text);
  }
  freeaddrinfo(resolved);
  return local;
}

}  // namespace platform::addresses
