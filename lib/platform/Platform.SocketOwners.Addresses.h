#pragma once

// What the POSIX and Win32 bodies of the socket owners share: addresses as bytes, compared the way
// a connection reaches a listening socket.

#include <array>
#include <optional>
#include <string>

namespace platform::addresses {

using Address = std::array<unsigned char, 16>;  // an IPv4 address fills the first four bytes

// An address of a connection; an IPv4-mapped IPv6 address (::ffff:a.b.c.d) is the IPv4 address it
// holds, as the system treats it.
struct Target {
  bool v4 = false;
  Address bytes{};
};

bool operator==(const Target& a, const Target& b);

// The address in `bytes`: four of them when `v4`, else sixteen.
Target FromBytes(const void* bytes, bool v4);

// A numeric IPv4 or IPv6 address; empty for anything else.
std::optional<Target> ParseNumeric(const std::string& text);

// Whether a connection to `target` may reach a socket listening at `local` (an IPv4 address when
// `v4Listener`, else an IPv6 one). A socket on every IPv6 address is taken to accept IPv4 too, as
// it does unless it was made IPv6-only.
bool Reaches(const Target& target, const Address& local, bool v4Listener);

}  // namespace platform::addresses
