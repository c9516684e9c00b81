#include <windows.h>

#include "platform/Platform.Shell.h"

namespace platform {

int ShellResultForError(int errorNumber, bool folderExists) {
  switch (errorNumber) {
    case ERROR_FILE_NOT_FOUND:
      return folderExists ? kShellFileNotFound : kShellPathNotFound;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_FILENAME_EXCED_RANGE:
      return kShellPathNotFound;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
      return kShellAccessDenied;
    case ERROR_BAD_FORMAT:
    case ERROR_BAD_EXE_FORMAT:
    case ERROR_EXE_MACHINE_TYPE_MISMATCH:
      return kShellBadFormat;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
      return kShellOutOfMemory;
    default:
      // No closer number: the shell's "cannot run it" for a file it may not start.
      return kShellAccessDenied;
  }
}

}  // namespace platform
