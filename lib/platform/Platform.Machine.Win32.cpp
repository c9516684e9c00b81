/*
 * Gives the machine's DNS host name on Windows as UTF-8, empty when the call fails.
 */
#include "platform/Platform.Machine.h"

#include "Platform.Win32.h"

namespace platform {

std::string HostName() {
  wchar_t nome[256];
  DWORD tamanho = sizeof nome / sizeof nome[0];
  if (!GetComputerNameExW(ComputerNameDnsHostname, nome, &tamanho)) return {};
  return win32::Utf8(std::wstring_view(nome, tamanho));
}

}  // namespace platform
