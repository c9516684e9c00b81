#include "platform/Platform.ServiceHost.h"

#include "Platform.Win32.h"

#include <tlhelp32.h>

#include <mutex>

#include "platform/Platform.Ascii.h"
#include "platform/Platform.ProcessControl.h"

namespace platform {
namespace {

// The dispatcher calls ServiceMain and the control handler on threads of its own, with no way to
// hand them our state but through a global; one service per process. It lives until the process
// ends, as the manager may still ask for the state after the service has stopped.
struct Service {
  std::wstring name;
  std::function<void()> execute;
  SERVICE_STATUS_HANDLE statusHandle = nullptr;
  std::mutex statusMutex;
  SERVICE_STATUS status{};
};
Service running;

void Report(DWORD state) {
  const std::lock_guard<std::mutex> lock(running.statusMutex);
  running.status.dwServiceType = SERVICE_WIN32_OWN_PROCESS;
  running.status.dwCurrentState = state;
  running.status.dwControlsAccepted = state == SERVICE_RUNNING ? SERVICE_ACCEPT_STOP : 0;
  running.status.dwWin32ExitCode = NO_ERROR;
  running.status.dwWaitHint = state == SERVICE_START_PENDING ? 10'000 : 0;
  SetServiceStatus(running.statusHandle, &running.status);
}

// A stop is taken and answered when the handler has run; the state asked for is reported again.
DWORD WINAPI OnControl(DWORD control, DWORD, void*, void*) {
  if (control == SERVICE_CONTROL_INTERROGATE) {
    const std::lock_guard<std::mutex> lock(running.statusMutex);
    SetServiceStatus(running.statusHandle, &running.status);
    return NO_ERROR;
  }
  if (control == SERVICE_CONTROL_STOP || control == SERVICE_CONTROL_SHUTDOWN) return NO_ERROR;
  return ERROR_CALL_NOT_IMPLEMENTED;
}

void WINAPI ServiceMain(DWORD, wchar_t**) {
  running.statusHandle = RegisterServiceCtrlHandlerExW(running.name.c_str(), &OnControl, nullptr);
  if (!running.statusHandle) return;
  Report(SERVICE_START_PENDING);
  Report(SERVICE_RUNNING);
  running.execute();
  Report(SERVICE_STOPPED);
}

// The service manager (services.exe) starts every service process itself. Asking it first spares
// a program started otherwise the dispatcher's wait for a manager that will not call (seconds
// under Wine).
bool StartedByServiceManager() {
  const win32::UniqueHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
  if (!snapshot) return true;  // cannot tell: let the dispatcher decide
  PROCESSENTRY32W entrada{};
  entrada.dwSize = sizeof entrada;
  const DWORD self = GetCurrentProcessId();
  for (BOOL ok = Process32FirstW(snapshot.Get(), &entrada); ok; ok = Process32NextW(snapshot.Get(), &entrada)) {
    if (entrada.th32ProcessID != self) continue;
    const std::string parent = ProcessExecutablePath(entrada.th32ParentProcessID);
    const auto separator = parent.find_last_of("\\/");
    return AsciiEqualsIgnoreCase(separator == std::string::npos ? parent : parent.substr(separator + 1),
                                 "services.exe");
  }
  return true;
}

}  // namespace

bool RunAsService(const std::string& name, std::function<void()> execute) {
  if (!StartedByServiceManager()) return false;
  running.name = win32::Wide(name);
  running.execute = std::move(execute);
  SERVICE_TABLE_ENTRYW table[] = {{running.name.data(), &ServiceMain}, {nullptr, nullptr}};
  // Returns once the service has stopped; fails at once in a process no service manager started.
  return StartServiceCtrlDispatcherW(table) != FALSE;
}

}  // namespace platform
