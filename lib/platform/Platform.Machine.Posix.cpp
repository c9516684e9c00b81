/*
 * Gives the machine's host name on POSIX, empty when the call fails.
 */
#include "platform/Platform.Machine.h"

#include <climits>
#include <unistd.h>

namespace platform {

std::string HostName() {
  char nome[HOST_NAME_MAX + 1] = {};
  if (::gethostname(nome, sizeof nome - 1) != 0) return {};
  return nome;
}

}  // namespace platform
