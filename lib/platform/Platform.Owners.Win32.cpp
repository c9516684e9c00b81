#include <winsock2.h>
#include <ws2tcpip.h>
#include <iphlpapi.h>

#include "Platform.Owners.Addresses.h"
#include "Platform.Win32.h"
#include "Platform.Winsock.h"
#include "platform/Platform.Owners.h"

#include <aclapi.h>
#include <sddl.h>
#include <wtsapi32.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>

namespace platform {
namespace {

using addresses::Address;
using addresses::Target;

constexpr UserId kAdministrator = 0;
// The owner of a listener whose process cannot be asked: no trusted account is ever this one.
constexpr UserId kUnknownOwner = std::numeric_limits<UserId>::max();

constexpr ACCESS_MASK kWriteRights =
    FILE_WRITE_DATA | FILE_APPEND_DATA | WRITE_DAC | WRITE_OWNER | DELETE | GENERIC_WRITE | GENERIC_ALL;
constexpr ACCESS_MASK kReadRights = FILE_READ_DATA | GENERIC_READ | GENERIC_ALL;

// The service that installs Windows itself owns the system's files.
constexpr std::wstring_view kTrustedInstaller = L"S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464";

std::wstring SidText(PSID sid) {
  wchar_t* text = nullptr;
  if (!ConvertSidToStringSidW(sid, &text)) return {};
  std::wstring owned(text);
  LocalFree(text);
  return owned;
}

bool IsAdministration(PSID sid) {
  return IsWellKnownSid(sid, WinBuiltinAdministratorsSid) || IsWellKnownSid(sid, WinLocalSystemSid) ||
         SidText(sid) == kTrustedInstaller;
}

// Everybody, every user who logged on, the machine's users: "others" in POSIX words.
bool IsEverybody(PSID sid) {
  return IsWellKnownSid(sid, WinWorldSid) || IsWellKnownSid(sid, WinAuthenticatedUserSid) ||
         IsWellKnownSid(sid, WinBuiltinUsersSid) || IsWellKnownSid(sid, WinInteractiveSid);
}

std::string AccountName(PSID sid) {
  wchar_t name[256], domain[256];
  DWORD nameSize = 256, domainSize = 256;
  SID_NAME_USE use;
  if (LookupAccountSidW(nullptr, sid, name, &nameSize, domain, &domainSize, &use))
    return win32::Utf8(std::wstring_view(name, nameSize));
  return win32::Utf8(SidText(sid));
}

// Who may read and write is read from the allowing entries of the access list; rights denied
// elsewhere are not weighed, so a doubtful case reads as "may".
win32::FileSecurity Examine(PSID owner, PACL dacl) {
  win32::FileSecurity security;
  security.owner = win32::UserIdOf(owner);
  if (!dacl) {  // no list at all: everybody may do everything
    security.othersMayRead = security.othersMayWrite = true;
    return security;
  }
  for (DWORD i = 0; i < dacl->AceCount; ++i) {
    void* entry = nullptr;
    if (!GetAce(dacl, i, &entry)) continue;
    const auto* allowed = static_cast<const ACCESS_ALLOWED_ACE*>(entry);
    if (allowed->Header.AceType != ACCESS_ALLOWED_ACE_TYPE || (allowed->Header.AceFlags & INHERIT_ONLY_ACE)) continue;
    const PSID who = const_cast<DWORD*>(&allowed->SidStart);
    const bool writes = (allowed->Mask & kWriteRights) != 0;
    if (IsEverybody(who)) {
      security.othersMayWrite |= writes;
      security.othersMayRead |= (allowed->Mask & kReadRights) != 0;
    } else if (writes && !IsAdministration(who) && !EqualSid(who, owner) && !IsWellKnownSid(who, WinCreatorOwnerSid)) {
      security.groupMayWrite = true;
    }
  }
  return security;
}

// The file or folder itself, a link in its place included, opened only to read its security.
win32::UniqueHandle OpenItself(const std::filesystem::path& file) {
  return win32::UniqueHandle(CreateFileW(file.c_str(), READ_CONTROL,
                                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                         FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr));
}

std::vector<Target> InterfaceAddresses() {
  std::vector<Target> found;
  ULONG size = 16384;
  std::vector<unsigned char> buffer;
  ULONG result = ERROR_BUFFER_OVERFLOW;
  for (int attempt = 0; attempt < 3 && result == ERROR_BUFFER_OVERFLOW; ++attempt) {
    buffer.resize(size);
    result = GetAdaptersAddresses(AF_UNSPEC, GAA_FLAG_SKIP_ANYCAST | GAA_FLAG_SKIP_MULTICAST | GAA_FLAG_SKIP_DNS_SERVER,
                                  nullptr, reinterpret_cast<IP_ADAPTER_ADDRESSES*>(buffer.data()), &size);
  }
  if (result != NO_ERROR) return found;
  for (auto* adapter = reinterpret_cast<IP_ADAPTER_ADDRESSES*>(buffer.data()); adapter; adapter = adapter->Next) {
    for (auto* unicast = adapter->FirstUnicastAddress; unicast; unicast = unicast->Next) {
      if (const auto target = addresses::TargetOf(unicast->Address.lpSockaddr)) found.push_back(*target);
    }
  }
  return found;
}

// The listening sockets of one family's table, as (address, port, owning process); false when
// the table cannot be read.
//
// The table is sized by one call and filled by the next, and listeners come and go in between: on
// a busy machine (and under Wine, where each call is slow) it often outgrew a buffer of the exact
// size twice running. Room to spare and a few more tries absorb that.
template <class Row, class Visit>
bool ForEachListener(ULONG family, TCP_TABLE_CLASS kind, Visit visit) {
  std::vector<unsigned char> buffer;
  DWORD result = ERROR_INSUFFICIENT_BUFFER;
  for (int attempt = 0; attempt < 8 && result == ERROR_INSUFFICIENT_BUFFER; ++attempt) {
    DWORD size = static_cast<DWORD>(buffer.size());
    result = GetExtendedTcpTable(buffer.empty() ? nullptr : buffer.data(), &size, FALSE, family, kind, 0);
    if (result == ERROR_INSUFFICIENT_BUFFER) buffer.resize(size + size / 2 + sizeof(Row) * 16);
  }
  if (result != NO_ERROR) return false;
  struct Table {
    DWORD count;
    Row rows[1];
  };
  const auto* table = reinterpret_cast<const Table*>(buffer.data());
  for (DWORD i = 0; i < table->count; ++i) visit(table->rows[i]);
  return true;
}

// The account of the process the table names. Two numbers name no process that can be asked, and
// both stand for the administrator. 4 is the kernel: its listeners (http.sys, file sharing) hand a
// request only to a program registered for the request's address and path, and registering needs
// an administrator's reservation (the one path Windows reserves for everybody,
// /Temporary_Listen_Addresses/, is never the issuer's). 0, the idle process, owns no listener on
// Windows (it stands only for connections whose owner has gone). Wine 8 gives 0 to every listener,
// its own programs' and Linux ones' alike, so under Wine this check cannot tell owners apart and
// lets every listener through; the refusal of another account's listener is tested on Linux.
UserId OwnerOfListener(DWORD pid) { return win32::ProcessOwner(pid).value_or(kUnknownOwner); }

}  // namespace

namespace win32 {

UserId UserIdOf(PSID sid) {
  if (IsAdministration(sid)) return kAdministrator;
  static std::mutex guard;
  static std::vector<std::wstring> known;  // the account of number n + 1
  const std::wstring text = SidText(sid);
  const std::lock_guard<std::mutex> lock(guard);
  const auto found = std::find(known.begin(), known.end(), text);
  if (found != known.end()) return static_cast<UserId>(found - known.begin() + 1);
  known.push_back(text);
  return static_cast<UserId>(known.size());
}

namespace {

// The session manager names every process's account without opening the process: an operator may
// not open the issuer that Kindler's service started as LocalService, yet must know it as that
// account's.
std::optional<UserId> OwnerInProcessList(DWORD pid) {
  WTS_PROCESS_INFOW* processes = nullptr;
  DWORD count = 0;
  if (!WTSEnumerateProcessesW(WTS_CURRENT_SERVER_HANDLE, 0, 1, &processes, &count)) return std::nullopt;
  std::optional<UserId> owner;
  for (DWORD i = 0; i < count && !owner; ++i)
    if (processes[i].ProcessId == pid && processes[i].pUserSid) owner = UserIdOf(processes[i].pUserSid);
  WTSFreeMemory(processes);
  return owner;
}

}  // namespace

// The system's idle and kernel processes run as the system itself and cannot be opened. The
// process's own token is asked only when the session manager's list does not name its account.
std::optional<UserId> ProcessOwner(DWORD pid) {
  if (pid == 0 || pid == 4) return kAdministrator;
  if (const auto listed = OwnerInProcessList(pid)) return listed;
  const UniqueHandle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid));
  HANDLE token = nullptr;
  if (!process || !OpenProcessToken(process.Get(), TOKEN_QUERY, &token)) return std::nullopt;
  const UniqueHandle owned(token);
  DWORD size = 0;
  GetTokenInformation(token, TokenUser, nullptr, 0, &size);
  std::vector<std::uint8_t> user(size);
  if (size == 0 || !GetTokenInformation(token, TokenUser, user.data(), size, &size)) return std::nullopt;
  return UserIdOf(reinterpret_cast<TOKEN_USER*>(user.data())->User.Sid);
}

std::optional<FileSecurity> SecurityOf(HANDLE file) {
  PSID owner = nullptr;
  PACL dacl = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (GetSecurityInfo(file, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, &owner, nullptr,
                      &dacl, nullptr, &descriptor) != ERROR_SUCCESS)
    return std::nullopt;
  const FileSecurity security = Examine(owner, dacl);
  LocalFree(descriptor);
  return security;
}

}  // namespace win32

UserId CurrentUser() {
  std::vector<std::uint8_t> sid = win32::CurrentUserSid();
  return sid.empty() ? kUnknownOwner : win32::UserIdOf(sid.data());
}

UserId AdministratorUser() { return kAdministrator; }

std::optional<UserId> UserNamed(const std::string& name) {
  if (name.empty()) return std::nullopt;
  const std::wstring wide = win32::Wide(name);
  DWORD sidSize = 0, domainSize = 0;
  SID_NAME_USE use;
  LookupAccountNameW(nullptr, wide.c_str(), nullptr, &sidSize, nullptr, &domainSize, &use);
  if (sidSize == 0) return std::nullopt;
  std::vector<std::uint8_t> sid(sidSize);
  std::wstring domain(domainSize, L'\0');
  if (!LookupAccountNameW(nullptr, wide.c_str(), sid.data(), &sidSize, domain.data(), &domainSize, &use))
    return std::nullopt;
  return win32::UserIdOf(sid.data());
}

std::optional<UserId> FileOwner(const std::filesystem::path& file) {
  const win32::UniqueHandle handle = OpenItself(file);
  if (!handle) return std::nullopt;
  const auto security = win32::SecurityOf(handle.Get());
  if (!security) return std::nullopt;
  return security->owner;
}

std::optional<OthersAccess> FileAccessOfOthers(const std::filesystem::path& file) {
  const win32::UniqueHandle handle = OpenItself(file);
  if (!handle) return std::nullopt;
  const auto security = win32::SecurityOf(handle.Get());
  if (!security) return std::nullopt;
  return OthersAccess{security->othersMayRead, security->othersMayWrite};
}

std::optional<FileControl> ControlOf(const std::filesystem::path& path) {
  PSID owner = nullptr;
  PACL dacl = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (GetNamedSecurityInfoW(path.c_str(), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION,
                            &owner, nullptr, &dacl, nullptr, &descriptor) != ERROR_SUCCESS)
    return std::nullopt;
  const win32::FileSecurity security = Examine(owner, dacl);
  FileControl control;
  control.owner = AccountName(owner);
  // A file of this process's account belongs to an administrator when the process has the rights.
  control.ownerIsAdministrator =
      security.owner == kAdministrator || (security.owner == CurrentUser() && RunningAsAdministrator());
  control.groupMayWrite = security.groupMayWrite;
  control.othersMayWrite = security.othersMayWrite;
  LocalFree(descriptor);
  return control;
}

bool RunningAsAdministrator() {
  BYTE sid[SECURITY_MAX_SID_SIZE];
  DWORD size = sizeof sid;
  BOOL member = FALSE;
  return CreateWellKnownSid(WinBuiltinAdministratorsSid, nullptr, sid, &size) &&
         CheckTokenMembership(nullptr, sid, &member) && member;
}

std::vector<std::string> LocalAddressesOf(const std::string& host) {
  const win32::Winsock winsock;
  if (!winsock) return {};
  return addresses::LocalAddressesOf(host, InterfaceAddresses());
}

std::optional<std::vector<UserId>> ListeningSocketOwners(const std::string& address, int port) {
  const auto target = addresses::ParseNumeric(address);
  if (!target) return std::vector<UserId>{};
  std::vector<UserId> owners;
  const bool v4Read =
      ForEachListener<MIB_TCPROW_OWNER_PID>(AF_INET, TCP_TABLE_OWNER_PID_LISTENER, [&](const auto& row) {
        Address local{};
        std::memcpy(local.data(), &row.dwLocalAddr, 4);  // in network order, as the bytes of the address
        if (ntohs(static_cast<u_short>(row.dwLocalPort)) == port && addresses::Reaches(*target, local, true))
          owners.push_back(OwnerOfListener(row.dwOwningPid));
      });
  if (!v4Read) return std::nullopt;
  // A machine without IPv6 has no second table.
  ForEachListener<MIB_TCP6ROW_OWNER_PID>(AF_INET6, TCP_TABLE_OWNER_PID_LISTENER, [&](const auto& row) {
    Address local{};
    std::memcpy(local.data(), row.ucLocalAddr, 16);
    if (ntohs(static_cast<u_short>(row.dwLocalPort)) == port && addresses::Reaches(*target, local, false))
      owners.push_back(OwnerOfListener(row.dwOwningPid));
  });
  return owners;
}

}  // namespace platform
