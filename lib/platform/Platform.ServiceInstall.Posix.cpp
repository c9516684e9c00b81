#include "platform/Platform.ServiceInstall.h"

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string_view>
#include <system_error>
#include <vector>

#include "platform/Platform.Commands.h"
#include "platform/Platform.Files.h"

// A systemd unit: Type=oneshot with KillMode=process, so systemd sees the service ended once the
// program ends and leaves what it started running.
namespace platform {
namespace {

constexpr const char* kSystemUnitFolder = "/etc/systemd/system";

// systemctl is run by its absolute path: an installer run as root must not take whatever a PATH
// of the caller's finds first.
constexpr const char* kSystemctlPaths[] = {"/usr/bin/systemctl", "/bin/systemctl"};

bool UnitNameCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ':' || c == '_' ||
         c == '.' || c == '@' || c == '-' || c == '\\';
}

bool ValidUnitName(std::string_view name) {
  if (name.empty() || name.size() > 255) return false;
  for (const char c : name)
    if (!UnitNameCharacter(c)) return false;
  return true;
}

std::string UnitFileName(const std::string& serviceName) {
  if (!ValidUnitName(serviceName)) throw std::invalid_argument("nome de serviço inválido: " + serviceName);
  return serviceName + ".service";
}

// A name without a unit type is a service.
std::string DependencyUnit(const std::string& dependency) {
  if (!ValidUnitName(dependency)) throw std::invalid_argument("nome de serviço inválido: " + dependency);
  return dependency.find('.') == std::string::npos ? dependency + ".service" : dependency;
}

// One quoted word of a unit file. systemd reads backslash escapes inside quotes and has no
// escape for every control character, so a path holding any of them, or a quote, is refused
// rather than written in a form systemd might read otherwise; "%" starts a specifier and is doubled.
std::string ExecStartWord(const std::filesystem::path& executable) {
  const std::string path = executable.string();
  if (!executable.is_absolute()) throw std::invalid_argument("o caminho do executável não é absoluto: " + path);
  std::string word = "\"";
  for (const char c : path) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f || c == '"' || c == '\\')
      throw std::invalid_argument(
          "o caminho do executável tem caracteres que o systemd não aceita (aspas, barra invertida ou de controle): " +
          path + ". Instale a pasta em um caminho sem eles.");
    if (c == '%') word += '%';
    word += c;
  }
  return word + "\"";
}

// The account's name and its primary group's, as the unit's User= and Group=.
struct UnitAccount {
  std::string user;
  std::string group;
};

std::optional<UnitAccount> LookUpAccount(const std::string& account) {
  if (account.empty()) return std::nullopt;
  for (const char c : account)
    if (!UnitNameCharacter(c) || c == '\\' || c == '@' || c == ':')
      throw std::invalid_argument("nome de usuário inválido: " + account);
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* user = nullptr;
  if (getpwnam_r(account.c_str(), &entry, buffer.data(), buffer.size(), &user) != 0 || user == nullptr)
    throw std::invalid_argument("o usuário " + account + " não existe nesta máquina.");
  group groupEntry{};
  group* primary = nullptr;
  std::vector<char> groupBuffer(16384);
  if (getgrgid_r(user->pw_gid, &groupEntry, groupBuffer.data(), groupBuffer.size(), &primary) != 0 ||
      primary == nullptr)
    throw std::invalid_argument("o grupo principal do usuário " + account + " não existe nesta máquina.");
  return UnitAccount{user->pw_name, primary->gr_name};
}

std::string UnitText(const ServiceDefinition& service) {
  std::string text = "[Unit]\nDescription=" + service.displayName + "\n";
  if (!service.dependency.empty()) {
    const std::string dependency = DependencyUnit(service.dependency);
    text += "After=" + dependency + "\nRequires=" + dependency + "\n";
  }
  text += "\n[Service]\nType=oneshot\n";
  if (const auto account = LookUpAccount(service.account))
    text += "User=" + account->user + "\nGroup=" + account->group + "\n";
  return text + "ExecStart=" + ExecStartWord(service.executable) +
         "\nKillMode=process\n\n[Install]\nWantedBy=multi-user.target\n";
}

void CheckDisplayName(const std::string& displayName) {
  for (const char c : displayName)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
      throw std::invalid_argument("nome de exibição inválido: " + displayName);
}

std::string AsAdministrator(const char* what) {
  return geteuid() == 0 ? "" : std::string(". ") + what + " o serviço como root (sudo)";
}

void Systemctl(const std::vector<std::string>& arguments) {
  std::vector<std::string> command{kSystemctlPaths[0]};
  for (const char* path : kSystemctlPaths)
    if (access(path, X_OK) == 0) {
      command.front() = path;
      break;
    }
  command.insert(command.end(), arguments.begin(), arguments.end());
  const std::optional<int> code = RunAndWait(command);
  if (code == 0) return;
  throw ServiceInstallError(
      "systemctl " + arguments.front() +
      (code ? " terminou com o código " + std::to_string(*code) : std::string(" não pôde ser executado")) +
      "; execute como root em uma máquina com systemd.");
}

std::filesystem::path UnitFolder(const std::filesystem::path& place) {
  return place.empty() ? std::filesystem::path(kSystemUnitFolder) : place;
}

}  // namespace

std::filesystem::path InstallService(const ServiceDefinition& service, const std::filesystem::path& place) {
  CheckDisplayName(service.displayName);
  const std::string fileName = UnitFileName(service.name);
  const std::string text = UnitText(service);
  const std::filesystem::path unit = UnitFolder(place) / fileName;
  // Everyone may read a unit, only root change it, whatever the installer's umask.
  using std::filesystem::perms;
  const perms permissions = perms::owner_read | perms::owner_write | perms::group_read | perms::others_read;
  const std::optional<std::string> before = ReadFileContent(unit);
  try {
    ReplaceFileContent(unit, text, permissions);
  } catch (const LinkRefused&) {
    throw;
  } catch (const std::exception& error) {
    throw ServiceInstallError(std::string(error.what()) + AsAdministrator("Instale") + ".");
  }
  // systemd reads only its own folders: a unit written elsewhere is not for it.
  if (!place.empty()) return unit;
  try {
    Systemctl({"daemon-reload"});
    Systemctl({"enable", fileName});
  } catch (const ServiceInstallError& error) {
    // A unit the service manager did not take is not left behind: what was there before comes back.
    std::error_code removal;
    if (before)
      ReplaceFileContent(unit, *before, permissions);
    else if (!std::filesystem::remove(unit, removal) && removal)
      throw ServiceInstallError(std::string(error.what()) + " Remova " + unit.string() + ": " + removal.message());
    throw;
  }
  return unit;
}

std::filesystem::path UninstallService(const std::string& name, const std::filesystem::path& place) {
  const std::string fileName = UnitFileName(name);
  const std::filesystem::path unit = UnitFolder(place) / fileName;
  std::error_code error;
  if (!std::filesystem::exists(std::filesystem::symlink_status(unit, error)))
    throw ServiceInstallError("o serviço " + name + " não está instalado (" + unit.string() + " não existe).");
  if (place.empty()) Systemctl({"disable", fileName});
  if (!std::filesystem::remove(unit, error))
    throw ServiceInstallError("não foi possível remover " + unit.string() + ": " + error.message() +
                              AsAdministrator("Remova") + ".");
  if (place.empty()) Systemctl({"daemon-reload"});
  return unit;
}

bool ServiceRunsAsUserWithoutPassword() { return true; }

}  // namespace platform
