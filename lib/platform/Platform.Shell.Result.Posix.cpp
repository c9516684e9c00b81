#include <cerrno>

#include "platform/Platform.Shell.h"

namespace platform {

int ShellResultForError(int errorNumber, bool folderExists) {
  switch (errorNumber) {
    case ENOENT:
      return folderExists ? kShellFileNotFound : kShellPathNotFound;
    case ENOTDIR:
    case ELOOP:
    case ENAMETOOLONG:
      return kShellPathNotFound;
    case EACCES:
    case EPERM:
    case ETXTBSY:
      return kShellAccessDenied;
    case ENOEXEC:
    case ELIBBAD:
    case EISDIR:
      return kShellBadFormat;
    case ENOMEM:
    case EAGAIN:
    case E2BIG:
    case EMFILE:
    case ENFILE:
      return kShellOutOfMemory;
    default:
      // No closer number: the shell's "cannot run it" for a file it may not start.
      return kShellAccessDenied;
  }
}

}  // namespace platform
