#include "platform/Platform.Files.h"

#include "Platform.Win32.h"

#include <aclapi.h>

#include <atomic>
#include <stdexcept>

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

bool AppendToFile(const std::filesystem::path& file, std::string_view data) {
  const win32::UniqueHandle handle = Open(file, FILE_APPEND_DATA, OPEN_ALWAYS);
  return handle && WriteAll(handle.Get(), data);
}

// A rename over the file is refused while a reader has it open; readers hold it for moments, so
// the rename is tried again for a while.
void ReplaceFileContent(const std::filesystem::path& file, std::string_view content,
                        const std::filesystem::path& permissionsOf) {
  const std::filesystem::path target = std::filesystem::absolute(file);
  const std::filesystem::path temporary = TemporaryBeside(target);
  {
    const win32::UniqueHandle handle = Open(temporary, GENERIC_WRITE, CREATE_NEW);
    if (!handle) throw FalhaDeGravacao(file, GetLastError());
    if (!WriteAll(handle.Get(), content)) {
      const DWORD error = GetLastError();
      DeleteFileW(temporary.c_str());
      throw FalhaDeGravacao(file, error);
    }
  }
  if (GetFileAttributesW(permissionsOf.c_str()) != INVALID_FILE_ATTRIBUTES) CopyAccessRights(permissionsOf, temporary);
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

// The file is opened (or made) only once the lock is held: a writer's rename must never find a
// file that a waiter has just made in its place.
std::optional<ExclusiveFileLock> ExclusiveFileLock::Take(const std::filesystem::path& file, bool create) {
  win32::UniqueHandle mutex(CreateMutexW(nullptr, FALSE, LockName(file).c_str()));
  if (!mutex) throw FalhaDeGravacao(file, GetLastError());
  // Abandoned: its holder ended without releasing it, which frees it as a closed file frees a lock.
  const DWORD waited = WaitForSingleObject(mutex.Get(), INFINITE);
  if (waited != WAIT_OBJECT_0 && waited != WAIT_ABANDONED) throw FalhaDeGravacao(file, GetLastError());
  ExclusiveFileLock lock(reinterpret_cast<std::intptr_t>(mutex.Release()));
  const win32::UniqueHandle handle = Open(file, GENERIC_READ, create ? OPEN_ALWAYS : OPEN_EXISTING);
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
