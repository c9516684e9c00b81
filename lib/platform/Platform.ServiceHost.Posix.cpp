#include "platform/Platform.ServiceHost.h"

namespace platform {

// systemd starts a service as a plain program and learns its end from the process itself.
bool RunAsService(const std::string&, std::function<void()>) { return false; }

}  // namespace platform
