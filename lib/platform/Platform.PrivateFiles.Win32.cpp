#include "platform/Platform.PrivateFiles.h"

#include "Platform.Win32.h"
#include "platform/Platform.Paths.h"

#include <fcntl.h>
#include <io.h>

#include <random>

namespace platform {
namespace {

constexpr int kUniqueNameAttempts = 100;
// Others may read, rename and delete a file while we hold it open, as on POSIX: what may is
// decided by the owner-only access list.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// Security attributes of an owner-only object whose handle no started program inherits.
class OwnerOnly {
 public:
  explicit OwnerOnly(bool folder) : vDescriptor(win32::OwnerOnlyDescriptor(folder)) {
    vAttributes.nLength = sizeof vAttributes;
    vAttributes.lpSecurityDescriptor = vDescriptor;
    vAttributes.bInheritHandle = FALSE;
  }
  // Keeps the error of the call that used it for the caller to read.
  ~OwnerOnly() {
    const DWORD error = GetLastError();
    if (vDescriptor) LocalFree(vDescriptor);
    SetLastError(error);
  }
  OwnerOnly(const OwnerOnly&) = delete;
  OwnerOnly& operator=(const OwnerOnly&) = delete;

  explicit operator bool() const { return vDescriptor != nullptr; }
  SECURITY_ATTRIBUTES* Get() { return &vAttributes; }

 private:
  PSECURITY_DESCRIPTOR vDescriptor;
  SECURITY_ATTRIBUTES vAttributes{};
};

std::FILE* AsStream(win32::UniqueHandle handle, int flags, const char* mode) {
  if (!handle) return nullptr;
  const int descriptor = _open_osfhandle(reinterpret_cast<intptr_t>(handle.Get()), flags | _O_BINARY | _O_NOINHERIT);
  if (descriptor < 0) return nullptr;
  handle.Release();  // the descriptor owns it now
  std::FILE* stream = _fdopen(descriptor, mode);
  if (!stream) _close(descriptor);
  return stream;
}

// CREATE_NEW fails on anything with the name, a link included, and never follows one.
win32::UniqueHandle CreateOwnerOnlyFile(const std::filesystem::path& file) {
  OwnerOnly security(false);
  if (!security) return {};
  return win32::UniqueHandle(CreateFileW(file.c_str(), GENERIC_WRITE, kShareAll, security.Get(), CREATE_NEW,
                                         FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
}

bool CreateOwnerOnlyFolder(const std::filesystem::path& folder) {
  OwnerOnly security(true);
  return security && CreateDirectoryW(folder.c_str(), security.Get());
}

// Six letters and digits, as mkstemp gives: enough that a name planted in advance is not guessed.
std::wstring RandomSuffix() {
  static constexpr wchar_t kLetters[] = L"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  thread_local std::mt19937 generator{std::random_device{}()};
  std::uniform_int_distribution<std::size_t> pick(0, std::size(kLetters) - 2);
  std::wstring suffix(6, L'\0');
  for (wchar_t& c : suffix) c = kLetters[pick(generator)];
  return suffix;
}

// Tries new names until `make` succeeds or fails for another reason than the name being taken.
template <class Make>
std::filesystem::path MakeUnique(const std::filesystem::path& folder, const std::string& prefix, Make make) {
  for (int attempt = 0; attempt < kUniqueNameAttempts; ++attempt) {
    std::filesystem::path candidate = folder / (PathFromUtf8(prefix).native() + RandomSuffix());
    if (make(candidate)) return candidate;
    const DWORD error = GetLastError();
    if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) break;
  }
  return {};
}

bool IsFolderItself(const std::filesystem::path& folder) {
  const DWORD attributes = GetFileAttributesW(folder.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) &&
         !(attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

}  // namespace

std::string UnsafeFolderReason(const std::filesystem::path& folder) {
  const std::string name = Utf8FromPath(folder);
  const win32::UniqueHandle handle(CreateFileW(folder.c_str(), READ_CONTROL, kShareAll, nullptr, OPEN_EXISTING,
                                               FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  BY_HANDLE_FILE_INFORMATION information{};
  if (!handle || !GetFileInformationByHandle(handle.Get(), &information)) return "a pasta " + name + " não existe";
  if (information.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) return "a pasta " + name + " é um link";
  if (!(information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) return name + " não é uma pasta";
  const auto security = win32::SecurityOf(handle.Get());
  if (!security || (security->owner != CurrentUser() && security->owner != AdministratorUser()))
    return "a pasta " + name + " pertence a outro usuário";
  if (security->groupMayWrite || security->othersMayWrite)
    return "a pasta " + name + " pode ser alterada por outros usuários";
  return "";
}

bool CreatePrivateFolder(const std::filesystem::path& folder) {
  if (CreateOwnerOnlyFolder(folder)) return true;
  return GetLastError() == ERROR_ALREADY_EXISTS && IsFolderItself(folder);
}

std::filesystem::path CreateUniqueFolder(const std::filesystem::path& folder, const std::string& prefix) {
  return MakeUnique(folder, prefix, CreateOwnerOnlyFolder);
}

std::FILE* CreateUniqueFile(const std::filesystem::path& folder, const std::string& prefix,
                            std::filesystem::path& created) {
  win32::UniqueHandle handle;
  const std::filesystem::path path = MakeUnique(folder, prefix, [&](const std::filesystem::path& candidate) {
    handle = CreateOwnerOnlyFile(candidate);
    return static_cast<bool>(handle);
  });
  std::FILE* stream = AsStream(std::move(handle), _O_WRONLY, "wb");
  if (stream) created = path;
  return stream;
}

std::FILE* OpenNewFile(const std::filesystem::path& file) {
  return AsStream(CreateOwnerOnlyFile(file), _O_WRONLY, "wb");
}

// Opened without following a link, then refused when it is one or not a plain file.
std::FILE* OpenRegularFile(const std::filesystem::path& file) {
  win32::UniqueHandle handle(CreateFileW(file.c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                                         FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  BY_HANDLE_FILE_INFORMATION information{};
  if (!handle || !GetFileInformationByHandle(handle.Get(), &information) ||
      (information.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) ||
      GetFileType(handle.Get()) != FILE_TYPE_DISK)
    return nullptr;
  return AsStream(std::move(handle), _O_RDONLY, "rb");
}

}  // namespace platform
