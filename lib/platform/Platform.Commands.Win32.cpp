#include "platform/Platform.Commands.h"

#include "Platform.Win32.h"

#include <chrono>
#include <map>
#include <mutex>
#include <thread>

namespace platform {
namespace {

// A started child: its process handle, kept open until it is collected so its id is not given to
// another process, and the job that holds it and its descendants.
struct Child {
  win32::UniqueHandle process;
  win32::UniqueHandle job;
};

std::mutex childrenMutex;
std::map<std::int64_t, Child> children;

win32::UniqueHandle InheritableCopy(HANDLE handle) {
  HANDLE copy = nullptr;
  if (!handle || handle == INVALID_HANDLE_VALUE ||
      !DuplicateHandle(GetCurrentProcess(), handle, GetCurrentProcess(), &copy, 0, TRUE, DUPLICATE_SAME_ACCESS))
    return {};
  return win32::UniqueHandle(copy);
}

win32::UniqueHandle NullDevice(DWORD access) {
  SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
  return win32::UniqueHandle(
      CreateFileW(L"NUL", access, FILE_SHARE_READ | FILE_SHARE_WRITE, &inheritable, OPEN_EXISTING, 0, nullptr));
}

// The three standard handles of the child, inheritable copies made for it alone.
struct StandardHandles {
  win32::UniqueHandle input, output, error;
};

StandardHandles HandlesFor(const SpawnOptions& options) {
  StandardHandles handles{NullDevice(GENERIC_READ), {}, {}};
  if (options.output == ChildOutput::Inherit) {
    handles.output = InheritableCopy(GetStdHandle(STD_OUTPUT_HANDLE));
    handles.error = InheritableCopy(GetStdHandle(STD_ERROR_HANDLE));
  } else if (options.output == ChildOutput::ToDescriptor) {
    handles.output = InheritableCopy(reinterpret_cast<HANDLE>(options.descriptor));
    handles.error = InheritableCopy(handles.output.Get());
  }
  // Discarded, or ours are missing (no console): the null device.
  if (!handles.output) handles.output = NullDevice(GENERIC_WRITE);
  if (!handles.error) handles.error = NullDevice(GENERIC_WRITE);
  return handles;
}

// Only the listed handles reach the child, whatever else of ours is inheritable at that moment.
class InheritedHandleList {
 public:
  explicit InheritedHandleList(std::vector<HANDLE> handles) : vHandles(std::move(handles)) {
    SIZE_T size = 0;
    InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
    vArea.resize(size);
    auto* list = List();
    vValid = InitializeProcThreadAttributeList(list, 1, 0, &size) &&
             UpdateProcThreadAttribute(list, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, vHandles.data(),
                                       vHandles.size() * sizeof(HANDLE), nullptr, nullptr);
  }
  ~InheritedHandleList() {
    if (!vArea.empty()) DeleteProcThreadAttributeList(List());
  }
  InheritedHandleList(const InheritedHandleList&) = delete;
  InheritedHandleList& operator=(const InheritedHandleList&) = delete;

  bool Valid() const { return vValid; }
  LPPROC_THREAD_ATTRIBUTE_LIST List() { return reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(vArea.data()); }

 private:
  std::vector<HANDLE> vHandles;
  std::vector<char> vArea;
  bool vValid = false;
};

// Started suspended, so that it is inside its job before it can start anything of its own.
SpawnResult Start(std::wstring commandLine, const SpawnOptions& options) {
  if (commandLine.empty()) return {-1, ERROR_FILE_NOT_FOUND};
  const StandardHandles handles = HandlesFor(options);
  if (!handles.input || !handles.output || !handles.error) return {-1, static_cast<int>(GetLastError())};
  InheritedHandleList inherited({handles.input.Get(), handles.output.Get(), handles.error.Get()});
  if (!inherited.Valid()) return {-1, static_cast<int>(GetLastError())};

  STARTUPINFOEXW startup{};
  startup.StartupInfo.cb = sizeof startup;
  startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES | STARTF_USESHOWWINDOW;
  startup.StartupInfo.wShowWindow = SW_HIDE;
  startup.StartupInfo.hStdInput = handles.input.Get();
  startup.StartupInfo.hStdOutput = handles.output.Get();
  startup.StartupInfo.hStdError = handles.error.Get();
  startup.lpAttributeList = inherited.List();
  PROCESS_INFORMATION started{};
  if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE,
                      CREATE_SUSPENDED | CREATE_NO_WINDOW | EXTENDED_STARTUPINFO_PRESENT | CREATE_UNICODE_ENVIRONMENT,
                      nullptr, nullptr, &startup.StartupInfo, &started))
    return {-1, static_cast<int>(GetLastError())};
  Child child{win32::UniqueHandle(started.hProcess), win32::UniqueHandle(CreateJobObjectW(nullptr, nullptr))};
  const win32::UniqueHandle thread(started.hThread);
  // Without a job (the system refused one) the child alone can be ended.
  if (child.job && !AssignProcessToJobObject(child.job.Get(), child.process.Get())) child.job.Reset();
  ResumeThread(thread.Get());
  const std::lock_guard<std::mutex> lock(childrenMutex);
  children[started.dwProcessId] = std::move(child);
  return {static_cast<std::int64_t>(started.dwProcessId), 0};
}

// A handle of our own to the child's process, to wait on outside the lock.
win32::UniqueHandle ProcessOf(std::int64_t pid) {
  const std::lock_guard<std::mutex> lock(childrenMutex);
  const auto found = children.find(pid);
  if (found == children.end()) return {};
  HANDLE copy = nullptr;
  DuplicateHandle(GetCurrentProcess(), found->second.process.Get(), GetCurrentProcess(), &copy, SYNCHRONIZE, FALSE, 0);
  return win32::UniqueHandle(copy);
}

}  // namespace

SpawnResult SpawnChild(const std::vector<std::string>& argv, const SpawnOptions& options) {
  if (argv.empty() || argv.front().empty()) return {-1, ERROR_FILE_NOT_FOUND};
  return Start(win32::CommandLine(argv), options);
}

SpawnResult SpawnCommandLine(const std::string& commandLine, const SpawnOptions& options) {
  return Start(win32::Wide(commandLine), options);
}

bool ChildEnded(std::int64_t pid, bool block) {
  const win32::UniqueHandle process = ProcessOf(pid);
  if (!process) return true;  // not our child (any more): nothing left to wait for
  return WaitForSingleObject(process.Get(), block ? INFINITE : 0) != WAIT_TIMEOUT;
}

int ReapChild(std::int64_t pid) {
  Child child;
  {
    const std::lock_guard<std::mutex> lock(childrenMutex);
    const auto found = children.find(pid);
    if (found == children.end()) return -1;
    child = std::move(found->second);
    children.erase(found);
  }
  WaitForSingleObject(child.process.Get(), INFINITE);
  DWORD code = 0;
  if (!GetExitCodeProcess(child.process.Get(), &code)) return -1;
  return static_cast<int>(code);
}

void KillChildGroup(std::int64_t pid) {
  const std::lock_guard<std::mutex> lock(childrenMutex);
  const auto found = children.find(pid);
  if (found == children.end()) return;
  if (!found->second.job || !TerminateJobObject(found->second.job.Get(), 1))
    TerminateProcess(found->second.process.Get(), 1);
}

// Our end is not inheritable; the child gets its own inheritable copy of the write end.
OutputPipe::OutputPipe() {
  HANDLE readEnd = nullptr, writeEnd = nullptr;
  if (!CreatePipe(&readEnd, &writeEnd, nullptr, 0)) return;
  read_ = reinterpret_cast<std::intptr_t>(readEnd);
  write_ = reinterpret_cast<std::intptr_t>(writeEnd);
}

OutputPipe::~OutputPipe() {
  if (read_ >= 0) CloseHandle(reinterpret_cast<HANDLE>(read_));
  CloseWriteEnd();
}

void OutputPipe::CloseWriteEnd() {
  if (write_ >= 0) CloseHandle(reinterpret_cast<HANDLE>(write_));
  write_ = -1;
}

// An anonymous pipe cannot be waited on: it is looked at until output comes, the writers are
// gone or the wait is over.
std::string OutputPipe::Read(std::size_t maximum, int waitMilliseconds, bool& closed) {
  const HANDLE pipe = reinterpret_cast<HANDLE>(read_);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMilliseconds);
  for (;;) {
    DWORD waiting = 0;
    if (!PeekNamedPipe(pipe, nullptr, 0, nullptr, &waiting, nullptr)) {
      closed = true;
      return {};
    }
    if (waiting > 0) {
      std::string data(std::min<std::size_t>(maximum, waiting), '\0');
      DWORD got = 0;
      if (!ReadFile(pipe, data.data(), static_cast<DWORD>(data.size()), &got, nullptr) || got == 0) {
        closed = true;
        return {};
      }
      data.resize(got);
      // A character of two bytes is never cut in two: its second byte is on its way.
      if (IsDBCSLeadByteEx(CP_OEMCP, static_cast<BYTE>(data.back()))) {
        char trail = 0;
        if (ReadFile(pipe, &trail, 1, &got, nullptr) && got == 1) data += trail;
      }
      // A console program writes in the OEM code page, not in UTF-8 as our texts are.
      return win32::Utf8(win32::Wide(data, CP_OEMCP));
    }
    if (std::chrono::steady_clock::now() >= deadline) return {};
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

}  // namespace platform
