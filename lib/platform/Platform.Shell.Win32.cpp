#include "platform/Platform.Shell.h"

#include "Platform.Win32.h"

#include <objbase.h>
#include <shellapi.h>

#include <filesystem>

namespace platform {
namespace {

bool FolderOfExists(const std::wstring& program) {
  const std::filesystem::path folder = std::filesystem::path(program).parent_path();
  if (folder.empty()) return true;
  const DWORD attributes = GetFileAttributesW(folder.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Document and address handlers may be COM objects: the calling thread needs COM for the time
// of the call, in the apartment the shell asks for.
class ComDaChamada {
 public:
  ComDaChamada() : vIniciado(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE))) {}
  ~ComDaChamada() {
    if (vIniciado) CoUninitialize();
  }
  ComDaChamada(const ComDaChamada&) = delete;
  ComDaChamada& operator=(const ComDaChamada&) = delete;

 private:
  bool vIniciado;
};

// The shell's default verb on `file`. Its own result number is kept: above 32 started, else
// why not; a failure it gave no number for is numbered from the system's error.
StartResult ShellStart(const std::string& file, const std::wstring& parameters, int show) {
  const ComDaChamada com;
  const std::wstring wideFile = win32::Wide(file);
  SHELLEXECUTEINFOW info{};
  info.cbSize = sizeof info;
  info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI | SEE_MASK_NOASYNC;
  info.lpFile = wideFile.c_str();
  info.lpParameters = parameters.empty() ? nullptr : parameters.c_str();
  info.nShow = show;
  const bool ok = ShellExecuteExW(&info) != FALSE;
  const DWORD error = ok ? ERROR_SUCCESS : GetLastError();
  const int shellResult = static_cast<int>(reinterpret_cast<INT_PTR>(info.hInstApp));
  const win32::UniqueHandle process(info.hProcess);
  if (!ok) {
    // Some shells (Wine's) say "file not found" also when the folder is missing, which Windows
    // numbers as a missing path.
    const bool folderExists = FolderOfExists(wideFile);
    int number =
        shellResult > 0 && shellResult <= 32 ? shellResult : ShellResultForError(static_cast<int>(error), folderExists);
    if (number == kShellFileNotFound && !folderExists) number = kShellPathNotFound;
    return {false, file + ": " + win32::SystemMessage(error), number, 0};
  }
  // A document handed to a program already running starts no process of its own.
  const std::int64_t pid = process ? static_cast<std::int64_t>(GetProcessId(process.Get())) : 0;
  return {true, {}, shellResult > 32 ? shellResult : kShellStarted, pid};
}

}  // namespace

StartResult StartProgramDetached(const std::string& program, const std::vector<std::string>& arguments) {
  return ShellStart(program, win32::CommandLine(arguments), SW_HIDE);
}

StartResult OpenWithDefaultHandler(const std::string& documentOrUrl) {
  return ShellStart(documentOrUrl, {}, SW_SHOWNORMAL);
}

}  // namespace platform
