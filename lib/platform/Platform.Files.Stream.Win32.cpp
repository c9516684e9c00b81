#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <string>

#include "platform/Platform.Files.h"

namespace platform {

// Opened through the wide _wopen, so the name is never read in the ANSI code page, and made into a
// stream afterwards: the C runtime's fopen modes do not all know "x".
std::FILE* OpenFileStream(const std::filesystem::path& file, const char* mode) {
  int flags = _O_NOINHERIT;
  std::string streamMode;
  bool update = false;
  for (const char* c = mode; *c; ++c) {
    switch (*c) {
      case 'r':
        flags |= _O_RDONLY;
        break;
      case 'w':
        flags |= _O_WRONLY | _O_CREAT | _O_TRUNC;
        break;
      case 'a':
        flags |= _O_WRONLY | _O_CREAT | _O_APPEND;
        break;
      case '+':
        update = true;
        break;
      case 'x':
        flags |= _O_EXCL;
        continue;
      case 'b':
        flags |= _O_BINARY;
        break;
      default:
        break;
    }
    streamMode += *c;
  }
  if (update) flags = (flags & ~(_O_RDONLY | _O_WRONLY)) | _O_RDWR;
  const int descriptor = _wopen(file.c_str(), flags, _S_IREAD | _S_IWRITE);
  if (descriptor < 0) return nullptr;
  std::FILE* stream = _fdopen(descriptor, streamMode.c_str());
  if (!stream) _close(descriptor);
  return stream;
}

}  // namespace platform
