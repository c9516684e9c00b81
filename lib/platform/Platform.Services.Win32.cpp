/*
 * Asks the Windows service control manager for a service's state, or asks it to start or stop one.
 * Each call opens the manager first and then the service by name, with handles held in locals, so
 * nothing is kept between calls. Start and stop only hand over a request: a caller who needs the
 * outcome queries the state afterwards.
 */
#include "platform/Platform.Services.h"

#include "Platform.Win32.h"

// The system's header names StartServiceW so; ours is the portable name of the header.
#undef StartService

namespace platform {
namespace {

win32::ServiceHandle OpenManager(DWORD access) {
  return win32::ServiceHandle(OpenSCManagerW(nullptr, nullptr, access));
}

win32::ServiceHandle OpenNamedService(const win32::ServiceHandle& manager, const std::string& name, DWORD access) {
  return win32::ServiceHandle(OpenServiceW(manager.Get(), win32::Wide(name).c_str(), access));
}

}  // namespace

ServiceState QueryServiceState(const std::string& name) {
  const win32::ServiceHandle manager = OpenManager(SC_MANAGER_CONNECT);
  if (!manager) return ServiceState::Unknown;
  const win32::ServiceHandle service = OpenNamedService(manager, name, SERVICE_QUERY_STATUS);
  if (!service) return ServiceState::NotInstalled;
  SERVICE_STATUS status{};
  if (!QueryServiceStatus(service.Get(), &status)) return ServiceState::Unknown;
  switch (status.dwCurrentState) {
    case SERVICE_STOPPED:
      return ServiceState::Stopped;
    case SERVICE_RUNNING:
      return ServiceState::Running;
    case SERVICE_PAUSED:
      return ServiceState::Paused;
    // A service between two states reads as Unknown, so just after a start it may be Unknown
    // before it is Running.
    case SERVICE_START_PENDING:
    case SERVICE_STOP_PENDING:
    case SERVICE_CONTINUE_PENDING:
    case SERVICE_PAUSE_PENDING:
      return ServiceState::Unknown;
    default:
      return ServiceState::NotInstalled;
  }
}

bool StartService(const std::string& name, std::string* refusal) {
  const win32::ServiceHandle manager = OpenManager(SC_MANAGER_CONNECT);
  const win32::ServiceHandle service =
      manager ? OpenNamedService(manager, name, SERVICE_START) : win32::ServiceHandle(nullptr);
  if (service && StartServiceW(service.Get(), 0, nullptr)) return true;
  // Read while both handles are still in scope: closing them on return could replace the thread's
  // last error.
  if (refusal) *refusal = win32::SystemMessage(GetLastError());
  return false;
}

bool StopService(const std::string& name) {
  const win32::ServiceHandle manager = OpenManager(SC_MANAGER_ALL_ACCESS);
  if (!manager) return false;
  const win32::ServiceHandle service = OpenNamedService(manager, name, SERVICE_ALL_ACCESS);
  SERVICE_STATUS status{};
  // True means the stop request was accepted; the service may still be stopping then.
  return service && ControlService(service.Get(), SERVICE_CONTROL_STOP, &status);
}

}  // namespace platform
