#pragma once

#include <string>
#include <string_view>

namespace platform {

// A system service as the service manager sees it.
enum class ServiceState { Unknown, NotInstalled, Running, Stopped, Paused };

// The state of the service `name` ("postgresql" or "postgresql.service"); Unknown when no
// service manager answers.
ServiceState QueryServiceState(const std::string& name);

// Asks the service manager to start or stop the service; true when it accepted the request.
bool StartService(const std::string& name);
bool StopService(const std::string& name);

// How the service manager's unit states read as a service state: a unit it could not find is not
// installed, a running one runs, an ended or failed one is stopped, one on its way is unknown.
ServiceState ServiceStateOfUnit(std::string_view loadState, std::string_view activeState);

}  // namespace platform
