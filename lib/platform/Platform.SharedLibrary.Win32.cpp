#include "platform/Platform.SharedLibrary.h"

#include "Platform.Win32.h"

#include <stdexcept>

namespace platform {
namespace {

// No dialog box of the system when the library or one it needs is missing: the error is ours.
void* Load(const std::string& name) {
  DWORD previous = 0;
  SetThreadErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX, &previous);
  const HMODULE handle = LoadLibraryW(win32::Wide(name).c_str());
  const DWORD error = handle ? ERROR_SUCCESS : GetLastError();
  SetThreadErrorMode(previous, nullptr);
  if (!handle)
    throw std::runtime_error("Não foi possível carregar a biblioteca " + name + ": " + win32::SystemMessage(error));
  return reinterpret_cast<void*>(handle);
}

}  // namespace

SharedLibrary::SharedLibrary(const std::string& name) : vHandle(Load(name)) {}

SharedLibrary::~SharedLibrary() { FreeLibrary(static_cast<HMODULE>(vHandle)); }

void* SharedLibrary::Symbol(const char* symbol) const {
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(vHandle), symbol));
}

}  // namespace platform
