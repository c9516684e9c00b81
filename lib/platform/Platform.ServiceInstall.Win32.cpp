#include "platform/Platform.ServiceInstall.h"

#include "Platform.Win32.h"

namespace platform {
namespace {

constexpr const char* kPastaServicos = "HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Services\\";

ServiceInstallError Recusa(const std::string& oQue, DWORD error) {
  std::string motivo = win32::SystemMessage(error);
  if (motivo.ends_with('.')) motivo.pop_back();  // the system's sentence ends where ours goes on
  std::string mensagem = oQue + ": " + motivo;
  if (error == ERROR_ACCESS_DENIED) mensagem += ". Execute como administrador";
  return ServiceInstallError(mensagem + ".");
}

// Windows keeps services in its service manager alone: there is no other place to write one to.
void SomenteNoGerenciador(const std::filesystem::path& place) {
  if (!place.empty())
    throw ServiceInstallError("o Windows guarda os serviços no seu gerenciador de serviços, não em " +
                              win32::Utf8(place.native()) + ".");
}

win32::ServiceHandle Gerenciador(DWORD access) {
  win32::ServiceHandle manager(OpenSCManagerW(nullptr, nullptr, access));
  if (!manager) throw Recusa("não foi possível abrir o gerenciador de serviços", GetLastError());
  return manager;
}

// A systemd unit type says nothing to the service manager: "postgresql.service" is "postgresql".
std::string NomeDoServico(std::string name) {
  constexpr std::string_view kTipo = ".service";
  if (name.size() > kTipo.size() && name.ends_with(kTipo)) name.resize(name.size() - kTipo.size());
  return name;
}

// A service account such as LocalService holds SeImpersonatePrivilege by default, a known way back
// to the local system for whoever takes over the service's process; starting a program needs
// none but the one every process has. A service manager without per-service privilege lists
// (Wine's; every Windows since Vista keeps them) answers ERROR_INVALID_LEVEL and gives nothing to
// narrow. Any other refusal removes the half-made service: it must never run with its account's
// full privileges.
void LimitaPrivilegios(SC_HANDLE servico, const std::string& nome) {
  wchar_t lista[] = L"SeChangeNotifyPrivilege\0";  // the list ends with an empty name
  SERVICE_REQUIRED_PRIVILEGES_INFOW privilegios{lista};
  if (ChangeServiceConfig2W(servico, SERVICE_CONFIG_REQUIRED_PRIVILEGES_INFO, &privilegios)) return;
  const DWORD error = GetLastError();
  if (error == ERROR_INVALID_LEVEL) return;
  DeleteService(servico);
  throw Recusa("não foi possível limitar os privilégios do serviço " + nome + ", que não foi instalado", error);
}

}  // namespace

// Own process, started automatically at boot after its dependency, not interactive; the account
// is the service manager's default (the local system) unless one is named, and then runs with its
// privileges narrowed to the one it needs. The path is quoted,
// so a blank in it can never make the manager run another program.
std::filesystem::path InstallService(const ServiceDefinition& service, const std::filesystem::path& place) {
  if (service.name.empty() || service.name.find_first_of("/\\") != std::string::npos)
    throw std::invalid_argument("nome de serviço inválido: " + service.name);
  if (!service.executable.is_absolute())
    throw std::invalid_argument("o caminho do executável não é absoluto: " + win32::Utf8(service.executable.native()));
  SomenteNoGerenciador(place);
  const win32::ServiceHandle manager = Gerenciador(SC_MANAGER_CREATE_SERVICE);
  std::wstring dependencias;
  if (!service.dependency.empty()) dependencias = win32::Wide(NomeDoServico(service.dependency)) + L'\0';
  dependencias += L'\0';  // the list ends with an empty name
  const std::wstring comando = win32::QuotedArgument(service.executable.native());
  const std::wstring conta = win32::Wide(service.account);
  const win32::ServiceHandle criado(
      CreateServiceW(manager.Get(), win32::Wide(service.name).c_str(), win32::Wide(service.displayName).c_str(),
                     SERVICE_QUERY_STATUS | SERVICE_CHANGE_CONFIG | DELETE, SERVICE_WIN32_OWN_PROCESS,
                     SERVICE_AUTO_START, SERVICE_ERROR_NORMAL, comando.c_str(), nullptr, nullptr, dependencias.c_str(),
                     conta.empty() ? nullptr : conta.c_str(), nullptr));
  if (!criado) throw Recusa("não foi possível instalar o serviço " + service.name, GetLastError());
  if (!conta.empty()) LimitaPrivilegios(criado.Get(), service.name);
  return std::string(kPastaServicos) + service.name;
}

std::filesystem::path UninstallService(const std::string& name, const std::filesystem::path& place) {
  SomenteNoGerenciador(place);
  const win32::ServiceHandle manager = Gerenciador(SC_MANAGER_CONNECT);
  const win32::ServiceHandle servico(OpenServiceW(manager.Get(), win32::Wide(name).c_str(), DELETE));
  if (!servico) {
    const DWORD error = GetLastError();
    if (error == ERROR_SERVICE_DOES_NOT_EXIST) throw ServiceInstallError("o serviço " + name + " não está instalado.");
    throw Recusa("não foi possível abrir o serviço " + name, error);
  }
  if (!DeleteService(servico.Get())) throw Recusa("não foi possível remover o serviço " + name, GetLastError());
  return std::string(kPastaServicos) + name;
}

bool ServiceRunsAsUserWithoutPassword() { return false; }

}  // namespace platform
