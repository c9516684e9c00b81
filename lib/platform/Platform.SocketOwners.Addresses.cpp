/*
 * Brings socket addresses to one comparable form and decides whether a listener can receive a
 * connection. Text and raw bytes both pass through FromBytes, which folds mapped IPv6 into IPv4,
 * while a listener's address stays raw until Reaches matches it.
 */
#include "Platform.SocketOwners.Addresses.h"

#include <algorithm>
#include <cstring>

#include "Platform.Sockets.Native.h"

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

}  // namespace

// Comparing all sixteen bytes works for IPv4 too, because FromBytes leaves the twelve unused ones
// zero.
bool operator==(const Target& a, const Target& b) { return a.v4 == b.v4 && a.bytes == b.bytes; }

Target FromBytes(const void* bytes, bool v4) {
  Target target;
  target.v4 = v4;
  std::memcpy(target.bytes.data(), bytes, v4 ? 4 : 16);
  if (v4) return target;
  if (const auto mapped = MappedV4(target.bytes)) return Target{true, *mapped};
  return target;
}

std::optional<Target> ParseNumeric(const std::string& text) {
  unsigned char bytes[16] = {};
  if (inet_pton(AF_INET, text.c_str(), bytes) == 1) return FromBytes(bytes, true);
  if (inet_pton(AF_INET6, text.c_str(), bytes) == 1) return FromBytes(bytes, false);
  return std::nullopt;
}

bool Reaches(const Target& target, const Address& local, bool v4Listener) {
  if (v4Listener) return target.v4 && (IsZero(local, 4) || std::memcmp(local.data(), target.bytes.data(), 4) == 0);
  // Tested before the mapped form: MappedV4 finds no ff ff marker in an all-zero address, so an
  // IPv4 target would be turned away below.
  if (IsZero(local, 16)) return true;
  if (target.v4) {
    const auto mapped = MappedV4(local);
    return mapped && std::memcmp(mapped->data(), target.bytes.data(), 4) == 0;
  }
  return local == target.bytes;
}

}  // namespace platform::addresses
