#include "Platform.Win32.h"
#include "platform/Platform.Owners.h"

#include <aclapi.h>
#include <sddl.h>
#include <wtsapi32.h>

#include <algorithm>
#include <mutex>

namespace platform {
namespace {

constexpr UserId kAdministrator = 0;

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
  return sid.empty() ? win32::kUnknownOwner : win32::UserIdOf(sid.data());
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

}  // namespace platform
