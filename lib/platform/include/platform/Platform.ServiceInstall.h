#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>

namespace platform {

// A program the service manager runs once at every boot, after another service. The service
// counts as ended when the program ends, and whatever the program started keeps running.
struct ServiceDefinition {
  std::string name;                  // the service's name, e.g. "VeltraNFCeStarter"
  std::string displayName;           // the name an administrator reads
  std::filesystem::path executable;  // absolute path of the program
  std::string dependency;            // the service it waits for and requires, if any; a name without type is a service
  std::string account;               // the user it runs as; empty: the service manager's default
};

// The service manager refused, or the definition could not be written or removed. The message
// names what failed and says what to do.
class ServiceInstallError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Whether the service manager can run a service as a named user without that user's password:
// systemd can; the Windows service manager needs the password, so a service there runs as the
// manager's default account unless one is given.
bool ServiceRunsAsUserWithoutPassword();

// `place`: empty for the service manager's own place, which it is then told about; otherwise a
// folder where only the definition is written (a packager's or a test's).

// Writes the definition and, in the manager's own place, registers the service to start at boot.
// Returns where the definition was written. Throws std::invalid_argument for a definition the
// service manager could not read as meant (a name, path or account it cannot hold), before
// anything is written; ServiceInstallError for the rest.
std::filesystem::path InstallService(const ServiceDefinition& service, const std::filesystem::path& place);

// Unregisters the service (in the manager's own place) and removes its definition. Returns where
// it was. Throws ServiceInstallError, also when the service is not installed there.
std::filesystem::path UninstallService(const std::string& name, const std::filesystem::path& place);

}  // namespace platform
