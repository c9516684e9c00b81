#include "platform/Platform.Files.h"

#include "Platform.Win32.h"

#include <aclapi.h>

#include <atomic>
#include <stdexcept>
#include <vector>

namespace platform {
namespace {

// Others may read, write, rename and delete a file while we hold it open, as on POSIX.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
constexpr int kRenameAttempts = 200;
constexpr DWORD kRenamePauseMs = 10;

std::runtime_error FalhaDeGravacao(const std::filesystem::path& file, DWORD error) {
  return std::runtime_error("Não foi possível gravar o arquivo " + win32::Utf8(file.native()) + ": " +
                            win32::SystemMessage(error));
}

win32::UniqueHandle Open(const std::filesystem::path& file, DWORD access, DWORD disposition) {
  return win32::UniqueHandle(
      CreateFileW(file.c_str(), access, kShareAll, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr));
}

bool IsLink(const std::filesystem::path& file) {
  const DWORD attributes = GetFileAttributesW(file.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

// Opened for writing without following a link in its place: the link itself is opened, seen
// and refused.
win32::UniqueHandle OpenNoFollow(const std::filesystem::path& file, DWORD access, DWORD disposition, bool& link) {
  win32::UniqueHandle handle(CreateFileW(file.c_str(), access, kShareAll, nullptr, disposition,
                                         FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  BY_HANDLE_FILE_INFORMATION information{};
  link = handle && GetFileInformationByHandle(handle.Get(), &information) &&
         (information.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT);
  if (link) handle.Reset();
  return handle;
}

// Only the user the process runs as (with the system and the administrators, who may anyway)
// when the permissions give nothing to group or others; otherwise the folder's inherited rights.
bool GiveOnlyToOwner(HANDLE file) {
  const PSECURITY_DESCRIPTOR descriptor = win32::OwnerOnlyDescriptor(false);
  if (!descriptor) return false;
  BOOL present = FALSE, defaulted = FALSE;
  PACL dacl = nullptr;
  const bool ok = GetSecurityDescriptorDacl(descriptor, &present, &dacl, &defaulted) &&
                  SetSecurityInfo(file, SE_FILE_OBJECT, DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION,
                                  nullptr, nullptr, dacl, nullptr) == ERROR_SUCCESS;
  LocalFree(descriptor);
  return ok;
}

bool ForOwnerOnly(std::filesystem::perms permissions) {
  using std::filesystem::perms;
  return (permissions & (perms::group_all | perms::others_all)) == perms::none;
}

bool WriteAll(HANDLE file, std::string_view data) {
  while (!data.empty()) {
    DWORD written = 0;
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(data.size(), 1u << 30));
    if (!WriteFile(file, data.data(), chunk, &written, nullptr) || written == 0) return false;
    data.remove_prefix(written);
  }
  return true;
}

// A name beside the file that no other writer of this or another process picks at the same time.
std::filesystem::path TemporaryBeside(const std::filesystem::path& file) {
  static std::atomic<unsigned> sequence{0};
  return file.native() + L"." + std::to_wstring(GetCurrentProcessId()) + L"." + std::to_wstring(++sequence) + L".tmp";
}

// The lock of a file is a mutex named after its full path, not a lock on the file itself: the file
// is replaced while the lock is held, and a new file can reuse the identity of the one replaced,
// so a lock on the file could not tell a waiter whether it holds the current one.
std::wstring LockName(const std::filesystem::path& file) {
  std::wstring full(32768, L'\0');
  full.resize(GetFullPathNameW(file.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr));
  CharUpperBuffW(full.data(), static_cast<DWORD>(full.size()));  // names of files compare without case
  std::uint64_t hash = 14695981039346656037ull;                  // FNV-1a
  for (const wchar_t c : full) {
    hash ^= static_cast<std::uint16_t>(c);
    hash *= 1099511628211ull;
  }
  wchar_t name[64];
  swprintf(name, sizeof name / sizeof name[0], L"Global\\OrielArquivo-%016llx", static_cast<unsigned long long>(hash));
  return name;
}

// The access rights of `from` given to `to`; nothing when `from` has none to give.
void CopyAccessRights(const std::filesystem::path& from, const std::filesystem::path& to) {
  PACL dacl = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (GetNamedSecurityInfoW(from.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &dacl, nullptr,
                            &descriptor) != ERROR_SUCCESS)
    return;
  SetNamedSecurityInfoW(const_cast<wchar_t*>(to.c_str()), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr,
                        dacl, nullptr);
  LocalFree(descriptor);
}

}  // namespace

std::optional<std::string> ReadFileContent(const std::filesystem::path& file) {
  const win32::UniqueHandle handle = Open(file, GENERIC_READ, OPEN_EXISTING);
  if (!handle) return std::nullopt;
  std::string content;
  char buffer[16384];
  for (;;) {
    DWORD got = 0;
    if (!ReadFile(handle.Get(), buffer, sizeof buffer, &got, nullptr)) return std::nullopt;
    if (got == 0) return content;
    content.append(buffer, got);
  }
}

void CopyFileReplacing(const std::filesystem::path& from, const std::filesystem::path& to) {
  if (!CopyFileW(from.c_str(), to.c_str(), FALSE))
    throw std::runtime_error("Não foi possível copiar " + win32::Utf8(from.native()) + " para " +
                             win32::Utf8(to.native()) + ": " + win32::SystemMessage(GetLastError()));
}

AppendOutcome AppendToFile(const std::filesystem::path& file, std::string_view data) {
  bool link = false;
  const win32::UniqueHandle handle = OpenNoFollow(file, FILE_APPEND_DATA, OPEN_ALWAYS, link);
  if (link) return AppendOutcome::LinkRefused;
  return handle && WriteAll(handle.Get(), data) ? AppendOutcome::Appended : AppendOutcome::Failed;
}

namespace {

// The content goes to a new file beside the target, which gets its rights, then takes the
// target's name. A rename over the file is refused while a reader has it open; readers hold it
// for moments, so the rename is tried again for a while.
template <class GiveRights>
void ReplaceWith(const std::filesystem::path& file, std::string_view content, GiveRights giveRights) {
  if (IsLink(file)) throw LinkRefused(file);
  const std::filesystem::path target = std::filesystem::absolute(file);
  const std::filesystem::path temporary = TemporaryBeside(target);
  {
    const win32::UniqueHandle handle(CreateFileW(temporary.c_str(), GENERIC_WRITE | WRITE_DAC, 0, nullptr, CREATE_NEW,
                                                 FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!handle) throw FalhaDeGravacao(file, GetLastError());
    if (!WriteAll(handle.Get(), content) || !giveRights(handle.Get(), temporary)) {
      const DWORD error = GetLastError();
      DeleteFileW(temporary.c_str());
      throw FalhaDeGravacao(file, error);
    }
  }
  DWORD error = ERROR_SUCCESS;
  for (int attempt = 0; attempt < kRenameAttempts; ++attempt) {
    if (MoveFileExW(temporary.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return;
    error = GetLastError();
    if (error != ERROR_ACCESS_DENIED && error != ERROR_SHARING_VIOLATION) break;
    Sleep(kRenamePauseMs);
  }
  DeleteFileW(temporary.c_str());
  throw FalhaDeGravacao(file, error);
}

}  // namespace

void ReplaceFileContent(const std::filesystem::path& file, std::string_view content,
                        const std::filesystem::path& permissionsOf) {
  ReplaceWith(file, content, [&](HANDLE, const std::filesystem::path& temporary) {
    if (GetFileAttributesW(permissionsOf.c_str()) != INVALID_FILE_ATTRIBUTES)
      CopyAccessRights(permissionsOf, temporary);
    return true;
  });
}

void ReplaceFileContent(const std::filesystem::path& file, std::string_view content,
                        std::filesystem::perms permissions) {
  ReplaceWith(file, content, [&](HANDLE handle, const std::filesystem::path&) {
    return !ForOwnerOnly(permissions) || GiveOnlyToOwner(handle);
  });
}

void UpdateFileContent(const std::filesystem::path& file, std::string_view content) {
  try {
    return ReplaceFileContent(file, content, file);
  } catch (const LinkRefused&) {
    throw;
  } catch (const std::runtime_error&) {
    // No new file may be made beside it: the file itself, when it may be written.
    bool link = false;
    const win32::UniqueHandle handle = OpenNoFollow(file, GENERIC_WRITE, OPEN_EXISTING, link);
    if (link) throw LinkRefused(file);
    if (!handle || !WriteAll(handle.Get(), content) || !SetEndOfFile(handle.Get())) throw;
  }
}

CreateOutcome CreateNewFile(const std::filesystem::path& file, std::string_view content,
                            std::filesystem::perms permissions) {
  // CREATE_NEW fails on anything with the name, a link included, and never follows one.
  win32::UniqueHandle handle(
      CreateFileW(file.c_str(), GENERIC_WRITE | WRITE_DAC, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!handle) return GetLastError() == ERROR_FILE_EXISTS ? CreateOutcome::AlreadyThere : CreateOutcome::Failed;
  if (WriteAll(handle.Get(), content) && (!ForOwnerOnly(permissions) || GiveOnlyToOwner(handle.Get())))
    return CreateOutcome::Created;
  handle.Reset();
  DeleteFileW(file.c_str());
  return CreateOutcome::Failed;
}

// The file is opened (or made) only once the lock is held: a writer's rename must never find a
// file that a waiter has just made in its place.
std::optional<ExclusiveFileLock> ExclusiveFileLock::Take(const std::filesystem::path& file, bool create) {
  win32::UniqueHandle mutex(CreateMutexW(nullptr, FALSE, LockName(file).c_str()));
  if (!mutex) throw FalhaDeGravacao(file, GetLastError());
  // Abandoned: its holder ended without releasing it, which frees it as a closed file frees a lock.
  const DWORD waited = WaitForSingleObject(mutex.Get(), INFINITE);
  if (waited != WAIT_OBJECT_0 && waited != WAIT_ABANDONED) throw FalhaDeGravacao(file, GetLastError());
  ExclusiveFileLock lock(reinterpret_cast<std::intptr_t>(mutex.Release()));
  bool link = false;
  const win32::UniqueHandle handle = OpenNoFollow(file, GENERIC_READ, create ? OPEN_ALWAYS : OPEN_EXISTING, link);
  if (link) throw LinkRefused(file);
  if (!handle) {
    const DWORD error = GetLastError();
    if (!create && (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)) return std::nullopt;
    throw FalhaDeGravacao(file, error);
  }
  return lock;
}

ExclusiveFileLock::ExclusiveFileLock(ExclusiveFileLock&& other) noexcept : vDescritor(other.vDescritor) {
  other.vDescritor = -1;
}

ExclusiveFileLock::~ExclusiveFileLock() {
  if (vDescritor < 0) return;
  ReleaseMutex(reinterpret_cast<HANDLE>(vDescritor));
  CloseHandle(reinterpret_cast<HANDLE>(vDescritor));
}

}  // namespace platform
