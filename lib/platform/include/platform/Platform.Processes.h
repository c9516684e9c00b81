#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Platform.Ascii.h"
#include "platform/Platform.Owners.h"

namespace platform {

// One running process as a snapshot sees it.
struct ProcessEntry {
  std::int64_t pid = 0;         // wide enough for every platform's process ids
  std::string name;             // the executable file name it was started under, without folder
  std::optional<UserId> owner;  // the account it runs for (its real user); empty when unknown
};

// The running processes of the machine (every user), ended ones left out; empty optional when no
// snapshot can be taken.
std::optional<std::vector<ProcessEntry>> TakeProcessSnapshot();

// Number of running processes whose executable file name equals `name`, ignoring the case of
// the letters a-z only. A name with a folder never matches; a failed snapshot counts 0.
int CountProcessesNamed(std::string_view name);

// The same count among the processes of the trusted accounts only, so that another account's
// process merely named like ours is not taken for it.
int CountProcessesNamed(std::string_view name, const TrustedUsers& owners);

}  // namespace platform
