#pragma once

// What the Win32 bodies of the platform layer share: text conversion between our UTF-8 and the
// system's UTF-16, the system's messages and owned handles.

#include <windows.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Platform.Owners.h"

namespace platform::win32 {

// `text` is UTF-8 unless another code page is named.
std::wstring Wide(std::string_view text, UINT codePage = CP_UTF8);
std::string Utf8(std::wstring_view wide);

// The system's own text for an error number, without the line end it adds.
std::string SystemMessage(DWORD error);

// One argument as the C run-time of the started program splits its command line back: quoted
// when it holds blanks or quotes or is empty, with backslashes doubled where a quote follows them.
std::wstring QuotedArgument(std::wstring_view argument);

// The arguments quoted and joined by blanks.
std::wstring CommandLine(const std::vector<std::string>& arguments);

// The account this process runs as, in the system's form (a security identifier); empty when it
// cannot be asked.
std::vector<std::uint8_t> CurrentUserSid();

// The owner of a process that cannot be asked: no trusted account is ever this one.
constexpr UserId kUnknownOwner = std::numeric_limits<UserId>::max();

// Our number for the account `sid` names (see UserId); the system's own accounts and the
// administrators' group are all the administrator.
UserId UserIdOf(PSID sid);

// The account a process runs for; empty when it cannot be asked (another user's process without
// the administrator's rights).
std::optional<UserId> ProcessOwner(DWORD pid);

// What the access list of a file or folder grants, as the POSIX permission bits would say it.
struct FileSecurity {
  UserId owner = 0;
  bool groupMayWrite = false;  // an account other than the owner and the administrator
  bool othersMayRead = false;  // everybody, every user who logged on, the machine's users
  bool othersMayWrite = false;
};

// For the object a handle opened with READ_CONTROL; empty when it cannot be read.
std::optional<FileSecurity> SecurityOf(HANDLE file);

// A security descriptor that lets only this process's account (with the system and the
// administrators, who may anyway) use the object; for a folder, what is made inside inherits it.
// Released with LocalFree; null when it cannot be made.
PSECURITY_DESCRIPTOR OwnerOnlyDescriptor(bool folder);

// A kernel handle closed once, when its owner goes; invalid handles are kept as null.
class UniqueHandle {
 public:
  UniqueHandle() = default;
  explicit UniqueHandle(HANDLE handle) : vHandle(handle == INVALID_HANDLE_VALUE ? nullptr : handle) {}
  ~UniqueHandle() { Reset(); }
  UniqueHandle(UniqueHandle&& other) noexcept : vHandle(other.Release()) {}
  UniqueHandle& operator=(UniqueHandle&& other) noexcept {
    if (this != &other) Reset(other.Release());
    return *this;
  }
  UniqueHandle(const UniqueHandle&) = delete;
  UniqueHandle& operator=(const UniqueHandle&) = delete;

  HANDLE Get() const { return vHandle; }
  explicit operator bool() const { return vHandle != nullptr; }
  HANDLE Release() {
    HANDLE handle = vHandle;
    vHandle = nullptr;
    return handle;
  }
  void Reset(HANDLE handle = nullptr) {
    if (vHandle) CloseHandle(vHandle);
    vHandle = handle == INVALID_HANDLE_VALUE ? nullptr : handle;
  }

 private:
  HANDLE vHandle = nullptr;
};

// A handle of the service control manager or of one of its services, closed once.
class ServiceHandle {
 public:
  explicit ServiceHandle(SC_HANDLE handle) : vHandle(handle) {}
  ~ServiceHandle() {
    if (vHandle) CloseServiceHandle(vHandle);
  }
  ServiceHandle(ServiceHandle&& other) noexcept : vHandle(other.vHandle) { other.vHandle = nullptr; }
  ServiceHandle& operator=(ServiceHandle&&) = delete;
  ServiceHandle(const ServiceHandle&) = delete;
  ServiceHandle& operator=(const ServiceHandle&) = delete;

  SC_HANDLE Get() const { return vHandle; }
  explicit operator bool() const { return vHandle != nullptr; }

 private:
  SC_HANDLE vHandle;
};

}  // namespace platform::win32
