#include "Kindler.Servico.h"

#include <ostream>
#include <stdexcept>

#include "Kindler.LinhaComando.h"
#include "Kindler.Sistema.h"
#include "UVeltraNFCeStarter.h"
#include "platform/Platform.Owners.h"
#include "platform/Platform.ServiceInstall.h"
#include "platform/Platform.Services.h"
#include "platform/Platform.Paths.h"

namespace {

// The issuer's folder belongs to the issuer's user: the service runs as that user, never as
// root by default, so what the operators may update never runs with root's rights.
std::string UsuarioDoServico(const TLinhaComandoKindler& pLinha, const std::filesystem::path& pExecutavel) {
  if (!pLinha.Usuario.empty()) return pLinha.Usuario;
  if (!platform::ServiceRunsAsUserWithoutPassword()) return {};
  const auto dono = platform::ControlOf(pExecutavel.parent_path());
  return dono && !dono->ownerIsAdministrator ? dono->owner : std::string();
}

// A service that requires a service not installed never starts (Windows refuses it with error
// 1075): without the database's service on this machine, Kindler's goes in without it, and says so.
std::string ServicoBancoInstalado(const TLinhaComandoKindler& pLinha, std::ostream& pErros) {
  const std::string banco = pLinha.ServicoBanco.empty() ? ServicoBancoPadrao() : pLinha.ServicoBanco;
  if (!pLinha.PastaUnidades.empty() || platform::QueryServiceState(banco) != platform::ServiceState::NotInstalled)
    return banco;
  pErros << "Kindler: o serviço do banco de dados " << banco << " não está instalado; o serviço "
         << TVeltraNFCeStarter::kNomeServico << " é instalado sem depender dele.\n";
  return {};
}

}  // namespace

int InstalaServicoKindler(const TLinhaComandoKindler& pLinha, const std::filesystem::path& pExecutavel,
                          std::ostream& pSaida, std::ostream& pErros) {
  const platform::ServiceDefinition servico{TVeltraNFCeStarter::kNomeServico, TVeltraNFCeStarter::kNomeExibicao,
                                            pExecutavel, ServicoBancoInstalado(pLinha, pErros),
                                            UsuarioDoServico(pLinha, pExecutavel)};
  try {
    const std::filesystem::path definicao =
        platform::InstallService(servico, platform::PathFromUtf8(pLinha.PastaUnidades));
    if (!pLinha.Silencioso)
      pSaida << "Serviço " << TVeltraNFCeStarter::kNomeServico << " instalado: " << platform::Utf8FromPath(definicao)
             << (servico.account.empty() ? "" : " (usuário " + servico.account + ")") << "\n";
    return 0;
  } catch (const std::invalid_argument& e) {
    pErros << "Kindler: " << e.what() << "\n";
    return 2;
  } catch (const std::exception& e) {
    pErros << "Kindler: " << e.what() << "\n";
    return 1;
  }
}

int DesinstalaServicoKindler(const TLinhaComandoKindler& pLinha, std::ostream& pSaida, std::ostream& pErros) {
  try {
    const std::filesystem::path definicao =
        platform::UninstallService(TVeltraNFCeStarter::kNomeServico, platform::PathFromUtf8(pLinha.PastaUnidades));
    if (!pLinha.Silencioso)
      pSaida << "Serviço " << TVeltraNFCeStarter::kNomeServico << " removido: " << platform::Utf8FromPath(definicao)
             << "\n";
    return 0;
  } catch (const std::exception& e) {
    pErros << "Kindler: " << e.what() << "\n";
    return 1;
  }
}
