/*
 * Asks Windows for facts about the machine: memory, processor, system name, network, account,
 * system folder and disk serials. Each function queries the system afresh and keeps nothing
 * between calls. The registry reads and the processor times throw when they fail, while the others
 * answer with an empty text, nullopt or false, so callers must be ready for both. Texts come back
 * as UTF-8.
 */
#include <winsock2.h>
#include <ws2tcpip.h>
#include <iphlpapi.h>
#include <winioctl.h>

#include <cstdio>
#include <memory>
#include <stdexcept>
#include <vector>

#include "Platform.Win32.h"
#include "Platform.Winsock.h"
#include "platform/Platform.Machine.h"

namespace platform {
namespace {

// A text value of the machine's registry, 64-bit view; throws naming the value when it cannot
// be read, empty when it is not there.
std::string TextoDoRegistro(const wchar_t* chave, const wchar_t* valor) {
  DWORD bytes = 0;
  const DWORD flags = RRF_RT_REG_SZ | RRF_SUBKEY_WOW6464KEY;
  // Called without a buffer, this only stores the size in bytes. The second call below fetches the
  // text, and if the value has grown in between it fails and the function throws.
  LSTATUS rc = RegGetValueW(HKEY_LOCAL_MACHINE, chave, valor, flags, nullptr, nullptr, &bytes);
  if (rc == ERROR_FILE_NOT_FOUND) return {};
  // The size is in bytes and the string counts wide characters: 10 bytes make 5 characters, plus
  // one spare that stays null.
  std::wstring texto(bytes / sizeof(wchar_t) + 1, L'\0');
  if (rc == ERROR_SUCCESS) rc = RegGetValueW(HKEY_LOCAL_MACHINE, chave, valor, flags, nullptr, texto.data(), &bytes);
  if (rc != ERROR_SUCCESS)
    throw std::runtime_error("não foi possível ler " + win32::Utf8(chave) + "\\" + win32::Utf8(valor) + ": " +
                             win32::SystemMessage(static_cast<DWORD>(rc)));
  // Cuts at the first null, which drops the terminator the registry counted and the spare
  // character.
  texto.resize(wcsnlen(texto.c_str(), texto.size()));
  return win32::Utf8(texto);
}

// Joins the two halves into one count of 100 ns steps. The high half is widened before the shift,
// or its bits would be lost: high 1 and low 5 give 4294967301.
std::uint64_t Passos(const FILETIME& tempo) {
  return static_cast<std::uint64_t>(tempo.dwHighDateTime) << 32 | tempo.dwLowDateTime;
}

std::string Aparado(std::string texto) {
  const auto primeiro = texto.find_first_not_of(' ');
  // A text of spaces alone ends here, since substr would throw when given npos as its start.
  if (primeiro == std::string::npos) return {};
  // For two spaces, "ab" and one space, the first letter is at 2 and the last at 3, so 3 - 2 + 1 =
  // 2 characters are kept.
  return texto.substr(primeiro, texto.find_last_not_of(' ') - primeiro + 1);
}

}  // namespace

std::optional<MemoryStatus> ReadMemoryStatus() {
  MEMORYSTATUSEX estado{};
  // Windows checks this size and refuses the call when it is not set.
  estado.dwLength = sizeof estado;
  if (!GlobalMemoryStatusEx(&estado)) return std::nullopt;
  return MemoryStatus{estado.ullTotalPhys, estado.ullAvailPhys};
}

std::string CpuModelName() {
  return Aparado(TextoDoRegistro(L"HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\0", L"ProcessorNameString"));
}

std::string OperatingSystemName() {
  return TextoDoRegistro(L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion", L"ProductName");
}

// The kernel time of GetSystemTimes includes the idle time.
CpuTimes ReadCpuTimes() {
  FILETIME ocioso, nucleo, usuario;
  if (!GetSystemTimes(&ocioso, &nucleo, &usuario))
    throw std::runtime_error("não foi possível ler os tempos dos processadores: " +
                             win32::SystemMessage(GetLastError()));
  CpuTimes tempos;
  tempos.total = Passos(nucleo) + Passos(usuario);
  // Idle time is already inside the kernel time, so it is taken off once: kernel 80, user 20 and
  // idle 70 give a total of 100 and 30 busy. The counts run since the system started, so a usage
  // figure needs two readings.
  tempos.busy = tempos.total - Passos(ocioso);
  return tempos;
}

std::string HostAddress() {
  // Winsock has to be started before gethostname and getaddrinfo can work, so this stands first.
  const win32::Winsock winsock;
  if (!winsock) return {};
  char nome[256] = {};
  // The last byte is held back so that the zeroed array always ends the name.
  if (gethostname(nome, sizeof nome - 1) != 0) return {};
  addrinfo dicas{};
  // Asking for IPv4 alone is what makes the cast to sockaddr_in below valid.
  dicas.ai_family = AF_INET;
  addrinfo* achados = nullptr;
  if (getaddrinfo(nome, nullptr, &dicas, &achados) != 0 || !achados) return {};
  char texto[INET_ADDRSTRLEN] = {};
  const auto* endereco = reinterpret_cast<const sockaddr_in*>(achados->ai_addr);
  // The address lies inside the resolved list, so it is turned into text before the list is freed.
  // Only the first result is used.
  const bool ok = inet_ntop(AF_INET, &endereco->sin_addr, texto, sizeof texto) != nullptr;
  freeaddrinfo(achados);
  return ok ? texto : std::string();
}

bool NetworkConfigured() {
  ULONG tamanho = 16 * 1024;
  std::vector<std::uint8_t> area;
  ULONG rc;
  // When the area is too small the call writes the size it needs into tamanho, and the next round
  // grows to it. It is a loop because adapters may appear between two calls.
  do {
    area.resize(tamanho);
    rc = GetAdaptersAddresses(AF_UNSPEC, GAA_FLAG_SKIP_ANYCAST | GAA_FLAG_SKIP_MULTICAST | GAA_FLAG_SKIP_DNS_SERVER,
                              nullptr, reinterpret_cast<IP_ADAPTER_ADDRESSES*>(area.data()), &tamanho);
  } while (rc == ERROR_BUFFER_OVERFLOW);
  if (rc != NO_ERROR) return false;
  // The entries are linked inside area itself, so nothing has to be freed. One adapter that is up,
  // is not loopback and has a unicast address settles the answer.
  for (auto* adaptador = reinterpret_cast<const IP_ADAPTER_ADDRESSES*>(area.data()); adaptador;
       adaptador = adaptador->Next)
    if (adaptador->IfType != IF_TYPE_SOFTWARE_LOOPBACK && adaptador->OperStatus == IfOperStatusUp &&
        adaptador->FirstUnicastAddress)
      return true;
  return false;
}

std::string EffectiveUserName() {
  wchar_t nome[257];
  // The size is given in characters, not bytes: 257 here, not 514.
  DWORD tamanho = sizeof nome / sizeof nome[0];
  if (!GetUserNameW(nome, &tamanho) || tamanho == 0) return {};
  return win32::Utf8(std::wstring_view(nome, tamanho - 1));  // the count includes the closing null
}

std::string SystemLibraryFolder() {
  wchar_t pasta[MAX_PATH + 1];
  const UINT tamanho = GetSystemDirectoryW(pasta, MAX_PATH);
  // When the buffer is too short the call returns the size it needs instead of a length, so a
  // value above MAX_PATH means nothing usable was written.
  if (tamanho == 0 || tamanho > MAX_PATH) return {};
  return win32::Utf8(std::wstring_view(pasta, tamanho)) + "\\";
}

// The storage driver's description of the first physical disk; opening the device without any
// access right is enough to ask it, also for a user who is not an administrator.
std::string FirstDiskSerial() {
  const win32::UniqueHandle disco(
      CreateFileW(L"\\\\.\\PhysicalDrive0", 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr));
  if (!disco) return {};
  STORAGE_PROPERTY_QUERY pergunta{};
  pergunta.PropertyId = StorageDeviceProperty;
  pergunta.QueryType = PropertyStandardQuery;
  std::vector<char> resposta(4096);
  DWORD recebidos = 0;
  if (!DeviceIoControl(disco.Get(), IOCTL_STORAGE_QUERY_PROPERTY, &pergunta, sizeof pergunta, resposta.data(),
                       static_cast<DWORD>(resposta.size()), &recebidos, nullptr) ||
      recebidos < sizeof(STORAGE_DEVICE_DESCRIPTOR))
    return {};
  const auto* descricao = reinterpret_cast<const STORAGE_DEVICE_DESCRIPTOR*>(resposta.data());
  const DWORD inicio = descricao->SerialNumberOffset;
  // The offset counts from the start of the answer, and 0 means the driver gave no serial. One
  // beyond the bytes received would point at nothing the driver wrote.
  if (inicio == 0 || inicio >= recebidos) return {};
  // The search for the closing null stops at the end of what was received, and padding spaces are
  // trimmed.
  return Aparado(std::string(resposta.data() + inicio, strnlen(resposta.data() + inicio, recebidos - inicio)));
}

std::string VolumeSerial() {
  DWORD numero = 0;
  if (!GetVolumeInformationW(L"C:\\", nullptr, 0, &numero, nullptr, nullptr, nullptr, 0)) return {};
  // Eight hexadecimal digits and the closing null; 0x1A2B becomes "00001A2B".
  char texto[9];
  std::snprintf(texto, sizeof texto, "%08lX", static_cast<unsigned long>(numero));
  return texto;
}

}  // namespace platform
