#pragma once

// The socket library, started for the length of one call of the Win32 bodies that need it.

#include <winsock2.h>

namespace platform::win32 {

class Winsock {
 public:
  Winsock() : vStarted(WSAStartup(MAKEWORD(2, 2), &vData) == 0) {}
  ~Winsock() {
    if (vStarted) WSACleanup();
  }
  Winsock(const Winsock&) = delete;
  Winsock& operator=(const Winsock&) = delete;
  explicit operator bool() const { return vStarted; }

 private:
  WSADATA vData{};
  bool vStarted;
};

}  // namespace platform::win32
