/*
 * Finds the running program's path and folder on Windows, and reads and sets file modification
 * times. The times pass through two opposite conversions that shift between the 1601 and 1970
 * starting points.
 */
#include "platform/Platform.Paths.h"

#include "Platform.Win32.h"

namespace platform {
namespace {

// FILETIME counts 100 ns steps since 1 January 1601; the system clock here counts from 1970.
constexpr std::int64_t kPassos1601Ate1970 = 116444736000000000LL;
using Passos = std::chrono::duration<std::int64_t, std::ratio<1, 10'000'000>>;

// A FILETIME of 116444736010000000 is 10000000 steps past the offset, which is one second after
// the start of 1970.
std::chrono::system_clock::time_point DeFileTime(const FILETIME& tempo) {
  const std::int64_t passos =
      (static_cast<std::int64_t>(tempo.dwHighDateTime) << 32 | tempo.dwLowDateTime) - kPassos1601Ate1970;
  return std::chrono::system_clock::time_point(
      std::chrono::duration_cast<std::chrono::system_clock::duration>(Passos(passos)));
}

FILETIME ParaFileTime(std::chrono::system_clock::time_point tempo) {
  const std::int64_t passos = std::chrono::duration_cast<Passos>(tempo.time_since_epoch()).count() + kPassos1601Ate1970;
  FILETIME resultado;
  resultado.dwLowDateTime = static_cast<DWORD>(passos & 0xFFFFFFFF);
  // The shift is done on the unsigned value, so no sign bits come in from the left.
  resultado.dwHighDateTime = static_cast<DWORD>(static_cast<std::uint64_t>(passos) >> 32);
  return resultado;
}

}  // namespace

std::filesystem::path ExecutablePath() {
  std::wstring caminho(MAX_PATH, L'\0');
  for (;;) {
    // A path that does not fit is cut and the buffer's full size returned, so only a smaller
    // result is complete. The buffer then doubles, from 260 to 520 to 1040 characters, until the
    // path fits.
    const DWORD tamanho = GetModuleFileNameW(nullptr, caminho.data(), static_cast<DWORD>(caminho.size()));
    if (tamanho == 0) return {};
    if (tamanho < caminho.size()) {
      caminho.resize(tamanho);
      return std::filesystem::path(caminho);
    }
    caminho.resize(caminho.size() * 2);  // cut short: a longer path than the buffer
  }
}

std::string ExecutableFolder() {
  std::string folder = win32::Utf8(ExecutablePath().parent_path().native());
  // The result always ends in a backslash, so a file name can be appended directly.
  if (folder.empty() || folder.back() != '\\') folder += '\\';
  return folder;
}

std::optional<std::chrono::system_clock::time_point> FileModificationTime(const std::filesystem::path& file) {
  WIN32_FILE_ATTRIBUTE_DATA dados{};
  if (!GetFileAttributesExW(file.c_str(), GetFileExInfoStandard, &dados)) return std::nullopt;
  return DeFileTime(dados.ftLastWriteTime);
}

bool SetFileModificationTime(const std::filesystem::path& file, std::chrono::system_clock::time_point time) {
  // Permission to write attributes is enough to set times, without access to the contents. The
  // backup flag lets a folder be opened as well.
  const win32::UniqueHandle arquivo(CreateFileW(file.c_str(), FILE_WRITE_ATTRIBUTES,
                                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!arquivo) return false;
  const FILETIME tempo = ParaFileTime(time);
  // The two null arguments leave the creation and last access times untouched.
  return SetFileTime(arquivo.Get(), nullptr, nullptr, &tempo) != 0;
}

}  // namespace platform
