#include "platform/Platform.ProcessControl.h"

#include <map>
#include <vector>

#include "Platform.Win32.h"

#include <tlhelp32.h>

namespace platform {
namespace {

std::multimap<DWORD, DWORD> ChildrenByParent() {
  std::multimap<DWORD, DWORD> children;
  const win32::UniqueHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
  if (!snapshot) return children;
  PROCESSENTRY32W entrada{};
  entrada.dwSize = sizeof entrada;
  for (BOOL ok = Process32FirstW(snapshot.Get(), &entrada); ok; ok = Process32NextW(snapshot.Get(), &entrada))
    if (entrada.th32ProcessID != entrada.th32ParentProcessID)
      children.emplace(entrada.th32ParentProcessID, entrada.th32ProcessID);
  return children;
}

// When the process started, in the system's 100 ns steps; 0 when it cannot be asked.
std::uint64_t CreationTime(DWORD pid) {
  const win32::UniqueHandle processo(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid));
  FILETIME criacao, fim, nucleo, usuario;
  if (!processo || !GetProcessTimes(processo.Get(), &criacao, &fim, &nucleo, &usuario)) return 0;
  return static_cast<std::uint64_t>(criacao.dwHighDateTime) << 32 | criacao.dwLowDateTime;
}

bool Terminate(DWORD pid) {
  const win32::UniqueHandle processo(OpenProcess(PROCESS_TERMINATE, FALSE, pid));
  return processo && TerminateProcess(processo.Get(), 1);
}

bool IsFile(const std::wstring& path) {
  const DWORD atributos = GetFileAttributesW(path.c_str());
  return atributos != INVALID_FILE_ATTRIBUTES && !(atributos & FILE_ATTRIBUTE_DIRECTORY);
}

std::wstring Environment(const wchar_t* name) {
  const DWORD size = GetEnvironmentVariableW(name, nullptr, 0);
  if (size == 0) return {};
  std::wstring value(size, L'\0');
  value.resize(GetEnvironmentVariableW(name, value.data(), size));
  return value;
}

std::vector<std::wstring> Split(const std::wstring& text) {
  std::vector<std::wstring> parts;
  std::size_t start = 0;
  for (;;) {
    const auto end = text.find(L';', start);
    parts.push_back(text.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start));
    if (end == std::wstring::npos) return parts;
    start = end + 1;
  }
}

}  // namespace

std::string ProcessExecutablePath(std::int64_t pid) {
  if (pid <= 0) return {};
  const win32::UniqueHandle processo(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(pid)));
  if (!processo) return {};
  std::wstring caminho(32768, L'\0');
  DWORD tamanho = static_cast<DWORD>(caminho.size());
  if (!QueryFullProcessImageNameW(processo.Get(), 0, caminho.data(), &tamanho)) return {};
  caminho.resize(tamanho);
  return win32::Utf8(caminho);
}

// Windows keeps the parent's id of a process whose parent has ended, and may give that id to a
// new process: a child is taken only when it started after its parent.
bool KillProcessTree(std::int64_t pid) {
  if (pid <= 0) return false;
  const auto children = ChildrenByParent();
  std::vector<DWORD> tree{static_cast<DWORD>(pid)};
  for (std::size_t i = 0; i < tree.size(); ++i) {
    const std::uint64_t parentStarted = CreationTime(tree[i]);
    const auto [first, last] = children.equal_range(tree[i]);
    for (auto it = first; it != last; ++it)
      if (CreationTime(it->second) >= parentStarted) tree.push_back(it->second);
  }
  // The root first, so it starts no new children while the others end.
  const bool ended = Terminate(tree.front());
  for (std::size_t i = 1; i < tree.size(); ++i) Terminate(tree[i]);
  return ended;
}

// A bare name is looked up as the command processor does: each folder of PATH in turn, with the
// name as given and then with each extension of PATHEXT.
std::string FindProgram(const std::string& name) {
  if (name.empty()) return {};
  if (name.find_first_of("/\\:") != std::string::npos) return name;
  const std::wstring wide = win32::Wide(name);
  std::wstring extensions = Environment(L"PATHEXT");
  if (extensions.empty()) extensions = L".COM;.EXE;.BAT;.CMD";
  for (std::wstring folder : Split(Environment(L"PATH"))) {
    if (folder.empty()) continue;
    if (folder.back() != L'\\' && folder.back() != L'/') folder += L'\\';
    if (IsFile(folder + wide)) return win32::Utf8(folder + wide);
    for (const std::wstring& extension : Split(extensions))
      if (!extension.empty() && IsFile(folder + wide + extension)) return win32::Utf8(folder + wide + extension);
  }
  return {};
}

}  // namespace platform
