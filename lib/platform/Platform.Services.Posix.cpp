/*
 * Queries, starts and stops systemd units through blocking sd-bus calls on the system bus. A state
 * query has the manager load the unit, reads two properties from the object path it returns, and
 * maps that pair to a ServiceState. Start and stop share one function that queues a job. Each
 * request opens its own connection and closes it on return, so no state is shared between calls.
 */
#include "platform/Platform.Services.Posix.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <systemd/sd-bus.h>

namespace platform {
namespace {

constexpr const char* kDestination = "org.freedesktop.systemd1";
constexpr const char* kManagerPath = "/org/freedesktop/systemd1";
constexpr const char* kManager = "org.freedesktop.systemd1.Manager";
constexpr const char* kUnit = "org.freedesktop.systemd1.Unit";

// Flushes before closing, so that messages still queued are sent.
struct BusCloser {
  void operator()(sd_bus* bus) const { sd_bus_flush_close_unref(bus); }
};
using Bus = std::unique_ptr<sd_bus, BusCloser>;

// One call's error and reply, released on every path.
struct Call {
  // Both members start in a state the destructor accepts, so leaving before or after a failed call
  // needs no special case.
  sd_bus_error error = SD_BUS_ERROR_NULL;
  sd_bus_message* reply = nullptr;
  ~Call() {
    sd_bus_error_free(&error);
    sd_bus_message_unref(reply);
  }
};

Bus OpenSystemBus() {
  sd_bus* bus = nullptr;
  if (sd_bus_open_system(&bus) < 0) return nullptr;
  return Bus(bus);
}

// A name without a unit type is a service.
std::string UnitName(const std::string& name) { return name.find('.') == std::string::npos ? name + ".service" : name; }

// An empty result can be a real value or a failure; only ok tells them apart. sd-bus allocates the
// string for the caller, hence the copy and the free.
std::string UnitProperty(sd_bus* bus, const std::string& path, const char* property, bool& ok) {
  char* value = nullptr;
  sd_bus_error error = SD_BUS_ERROR_NULL;
  ok = sd_bus_get_property_string(bus, kDestination, path.c_str(), kUnit, property, &error, &value) >= 0;
  sd_bus_error_free(&error);
  std::string text = value ? value : "";
  free(value);
  return text;
}

bool SendUnitJob(const char* method, const std::string& name, std::string* refusal) {
  // Returns false so that a failure can be reported and returned in one statement; on success
  // *refusal is left untouched.
  const auto refuse = [refusal](const std::string& why) {
    if (refusal) *refusal = why;
    return false;
  };
  if (name.empty()) return refuse("no service named");
  sd_bus* opened = nullptr;
  // Opened here and not through OpenSystemBus because the message needs the negative errno, which
  // that function discards.
  const int opening = sd_bus_open_system(&opened);
  if (opening < 0) return refuse("system bus: " + std::string(strerror(-opening)));
  const Bus bus(opened);
  Call call;
  const int sent = sd_bus_call_method(bus.get(), kDestination, kManagerPath, kManager, method, &call.error, &call.reply,
                                      "ss", UnitName(name).c_str(), "replace");
  // The manager replies once the job is queued, so true does not mean that the unit has already
  // started or stopped.
  if (sent >= 0) return true;
  return refuse(call.error.message ? call.error.message : strerror(-sent));
}

}  // namespace

ServiceState ServiceStateOfUnit(std::string_view loadState, std::string_view activeState) {
  // Checked first, since a unit that was not found still has an active state, "inactive", which
  // would map to Stopped.
  if (loadState == "not-found" || loadState.empty()) return ServiceState::NotInstalled;
  struct Mapping {
    std::string_view active;
    ServiceState state;
  };
  // systemd has no paused state: a unit is never reported as Paused.
  static constexpr Mapping kMappings[] = {
      {"active", ServiceState::Running},      {"reloading", ServiceState::Running},
      {"inactive", ServiceState::Stopped},    {"failed", ServiceState::Stopped},
      {"activating", ServiceState::Unknown},  {"deactivating", ServiceState::Unknown},
      {"maintenance", ServiceState::Unknown}, {"refreshing", ServiceState::Unknown},
  };
  for (const Mapping& mapping : kMappings)
    if (mapping.active == activeState) return mapping.state;
  // An active state outside the table also ends here: "loaded" with "activating" gives Unknown,
  // but "loaded" with an unlisted word gives NotInstalled.
  return ServiceState::NotInstalled;
}

ServiceState QueryServiceState(const std::string& name) {
  const Bus bus = OpenSystemBus();
  if (!bus) return ServiceState::Unknown;
  if (name.empty()) return ServiceState::NotInstalled;
  Call call;
  // LoadUnit finds a unit also when nothing has loaded it yet; one that does not exist comes
  // back with the load state "not-found".
  if (sd_bus_call_method(bus.get(), kDestination, kManagerPath, kManager, "LoadUnit", &call.error, &call.reply, "s",
                         UnitName(name).c_str()) < 0)
    return sd_bus_error_has_name(&call.error, "org.freedesktop.systemd1.NoSuchUnit") ? ServiceState::NotInstalled
                                                                                     : ServiceState::Unknown;
  // The string belongs to call.reply and must not be used after call is destroyed.
  const char* path = nullptr;
  if (sd_bus_message_read(call.reply, "o", &path) < 0 || !path) return ServiceState::Unknown;
  bool loadOk = false, activeOk = false;
  const std::string load = UnitProperty(bus.get(), path, "LoadState", loadOk);
  const std::string active = UnitProperty(bus.get(), path, "ActiveState", activeOk);
  // Must come before the mapping: a failed read leaves an empty load state, which would pass for
  // NotInstalled.
  if (!loadOk || !activeOk) return ServiceState::Unknown;
  return ServiceStateOfUnit(load, active);
}

bool StartService(const std::string& name, std::string* refusal) { return SendUnitJob("StartUnit", name, refusal); }

// The reason for a refusal is dropped; callers learn only that the stop was not queued.
bool StopService(const std::string& name) { return SendUnitJob("StopUnit", name, nullptr); }

}  // namespace platform
