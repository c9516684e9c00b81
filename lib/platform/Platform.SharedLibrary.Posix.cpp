/*
 * Keeps a shared library loaded for one object's lifetime; a failed load throws from the
 * constructor, so lookups and the destructor have a handle.
 */
#include "platform/Platform.SharedLibrary.h"

#include <dlfcn.h>

#include <stdexcept>

namespace platform {
namespace {

void* Load(const std::string& name) {
  void* handle = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    // dlerror clears its message once read, hence one call, kept.
    const char* why = dlerror();
    throw std::runtime_error("Não foi possível carregar a biblioteca " + name + ": " + (why ? why : "desconhecido"));
  }
  return handle;
}

}  // namespace

SharedLibrary::SharedLibrary(const std::string& name) : vHandle(Load(name)) {}

SharedLibrary::~SharedLibrary() { dlclose(vHandle); }

void* SharedLibrary::Symbol(const char* symbol) const { return dlsym(vHandle, symbol); }

}  // namespace platform
