#pragma once

#include <functional>
#include <string>

namespace platform {

// Runs `execute` as the service `name` of a service manager that dispatches to its services (the
// Windows service control manager): reported as running while it runs, then as stopped; pause is
// refused, and a stop asked for meanwhile is answered once it has returned. False, without
// running it, when the process was not started by such a manager (started by hand, or by one,
// as systemd, that simply runs the program).
bool RunAsService(const std::string& name, std::function<void()> execute);

}  // namespace platform
