#include "platform/Platform.FileOwners.h"

#include "Platform.Win32.h"

#include <aclapi.h>
#include <sddl.h>

#include <vector>

namespace platform {
namespace {

constexpr ACCESS_MASK kEscrita =
    FILE_WRITE_DATA | FILE_APPEND_DATA | WRITE_DAC | WRITE_OWNER | DELETE | GENERIC_WRITE | GENERIC_ALL;

// The service that installs Windows itself owns the system's files.
constexpr const wchar_t* kTrustedInstaller = L"S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464";

bool EAdministracao(PSID sid) {
  if (IsWellKnownSid(sid, WinBuiltinAdministratorsSid) || IsWellKnownSid(sid, WinLocalSystemSid)) return true;
  wchar_t* texto = nullptr;
  if (!ConvertSidToStringSidW(sid, &texto)) return false;
  const bool instalador = std::wstring_view(texto) == kTrustedInstaller;
  LocalFree(texto);
  return instalador;
}

// The account this process runs as; a file it owns belongs to an administrator when the process
// has the administrator's rights.
bool EDesteProcesso(PSID sid) {
  std::vector<std::uint8_t> usuario = win32::CurrentUserSid();
  return !usuario.empty() && EqualSid(usuario.data(), sid);
}

// Everybody, every user who logged on, the machine's users: "others" in POSIX words.
bool ETodos(PSID sid) {
  return IsWellKnownSid(sid, WinWorldSid) || IsWellKnownSid(sid, WinAuthenticatedUserSid) ||
         IsWellKnownSid(sid, WinBuiltinUsersSid) || IsWellKnownSid(sid, WinInteractiveSid);
}

std::string NomeDaConta(PSID sid) {
  wchar_t nome[256], dominio[256];
  DWORD tamanhoNome = 256, tamanhoDominio = 256;
  SID_NAME_USE uso;
  if (LookupAccountSidW(nullptr, sid, nome, &tamanhoNome, dominio, &tamanhoDominio, &uso))
    return win32::Utf8(std::wstring_view(nome, tamanhoNome));
  wchar_t* texto = nullptr;
  if (!ConvertSidToStringSidW(sid, &texto)) return {};
  const std::string numero = win32::Utf8(texto);
  LocalFree(texto);
  return numero;
}

}  // namespace

// Who may write is read from the allowing entries of the access list; rights denied elsewhere
// are not weighed, so a doubtful case reads as "may write".
std::optional<FileControl> ControlOf(const std::filesystem::path& path) {
  PSID dono = nullptr;
  PACL acessos = nullptr;
  PSECURITY_DESCRIPTOR descritor = nullptr;
  if (GetNamedSecurityInfoW(path.c_str(), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, &dono,
                            nullptr, &acessos, nullptr, &descritor) != ERROR_SUCCESS)
    return std::nullopt;
  FileControl controle;
  controle.owner = NomeDaConta(dono);
  controle.ownerIsAdministrator = EAdministracao(dono) || (EDesteProcesso(dono) && RunningAsAdministrator());
  if (!acessos) {
    controle.othersMayWrite = true;  // no list at all: everybody may do everything
  } else {
    for (DWORD i = 0; i < acessos->AceCount; ++i) {
      void* entrada = nullptr;
      if (!GetAce(acessos, i, &entrada)) continue;
      const auto* permite = static_cast<const ACCESS_ALLOWED_ACE*>(entrada);
      if (permite->Header.AceType != ACCESS_ALLOWED_ACE_TYPE || (permite->Header.AceFlags & INHERIT_ONLY_ACE) ||
          (permite->Mask & kEscrita) == 0)
        continue;
      const PSID quem = const_cast<DWORD*>(&permite->SidStart);
      if (ETodos(quem)) {
        controle.othersMayWrite = true;
      } else if (!EAdministracao(quem) && !EqualSid(quem, dono) && !IsWellKnownSid(quem, WinCreatorOwnerSid)) {
        controle.groupMayWrite = true;
      }
    }
  }
  LocalFree(descritor);
  return controle;
}

bool RunningAsAdministrator() {
  BYTE sid[SECURITY_MAX_SID_SIZE];
  DWORD tamanho = sizeof sid;
  BOOL membro = FALSE;
  return CreateWellKnownSid(WinBuiltinAdministratorsSid, nullptr, sid, &tamanho) &&
         CheckTokenMembership(nullptr, sid, &membro) && membro;
}

}  // namespace platform
