#pragma once

#include <string>

namespace platform {

// A system service as the service manager sees it.
enum class ServiceState { Unknown, NotInstalled, Running, Stopped, Paused };

// The state of the service `name` (its key name on Windows; "postgresql" or "postgresql.service"
// for systemd); Unknown when no service manager answers.
ServiceState QueryServiceState(const std::string& name);

// Asks the service manager to start or stop the service; true when it accepted the request. When
// it refuses, `refusal` (when given) receives the service manager's reason.
bool StartService(const std::string& name, std::string* refusal = nullptr);
bool StopService(const std::string& name);

}  // namespace platform
