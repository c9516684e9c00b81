#include "platform/Platform.ServiceHost.h"

#include "Platform.Win32.h"

#include <mutex>

namespace platform {
namespace {

// The dispatcher calls ServiceMain on a thread of its own, with no way to hand it our state but
// through globals; one service per process.
struct Service {
  std::wstring name;
  std::function<void()> execute;
  SERVICE_STATUS_HANDLE statusHandle = nullptr;
  std::mutex statusMutex;
  SERVICE_STATUS status{};
};
Service* running = nullptr;

void Report(DWORD state) {
  const std::lock_guard<std::mutex> lock(running->statusMutex);
  running->status.dwServiceType = SERVICE_WIN32_OWN_PROCESS;
  running->status.dwCurrentState = state;
  running->status.dwControlsAccepted = state == SERVICE_RUNNING ? SERVICE_ACCEPT_STOP : 0;
  running->status.dwWin32ExitCode = NO_ERROR;
  running->status.dwWaitHint = state == SERVICE_START_PENDING ? 10'000 : 0;
  SetServiceStatus(running->statusHandle, &running->status);
}

// A stop is taken and answered when the handler has run; the state asked for is reported again.
DWORD WINAPI OnControl(DWORD control, DWORD, void*, void*) {
  if (control == SERVICE_CONTROL_INTERROGATE) {
    const std::lock_guard<std::mutex> lock(running->statusMutex);
    SetServiceStatus(running->statusHandle, &running->status);
    return NO_ERROR;
  }
  if (control == SERVICE_CONTROL_STOP || control == SERVICE_CONTROL_SHUTDOWN) return NO_ERROR;
  return ERROR_CALL_NOT_IMPLEMENTED;
}

void WINAPI ServiceMain(DWORD, wchar_t**) {
  running->statusHandle = RegisterServiceCtrlHandlerExW(running->name.c_str(), &OnControl, nullptr);
  if (!running->statusHandle) return;
  Report(SERVICE_START_PENDING);
  Report(SERVICE_RUNNING);
  running->execute();
  Report(SERVICE_STOPPED);
}

}  // namespace

bool RunAsService(const std::string& name, std::function<void()> execute) {
  Service service;
  service.name = win32::Wide(name);
  service.execute = std::move(execute);
  running = &service;
  SERVICE_TABLE_ENTRYW table[] = {{service.name.data(), &ServiceMain}, {nullptr, nullptr}};
  // Returns once the service has stopped; fails at once in a process no service manager started.
  const bool dispatched = StartServiceCtrlDispatcherW(table) != FALSE;
  running = nullptr;
  return dispatched;
}

}  // namespace platform
