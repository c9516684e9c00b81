/*
 * Starts, stops and queries system services by name through the platform layer, and translates the
 * platform's service states into the library's own.
 */
#include "foundation/Util.Funcoes.Servicos.h"

#include "platform/Platform.Services.h"

bool TFuncoesServicos::IniciarServico(const std::string& pNomeServico) const {
  return platform::StartService(pNomeServico);
}

bool TFuncoesServicos::PararServico(const std::string& pNomeServico) const {
  return platform::StopService(pNomeServico);
}

TStatusServico TFuncoesServicos::VerificaServico(const std::string& pNomeServico) const {
  // A state without a counterpart, Unknown included, falls through to ssIndefinido. With no
  // default case, compilers can warn when a new state is not handled.
  switch (platform::QueryServiceState(pNomeServico)) {
    case platform::ServiceState::NotInstalled:
      return TStatusServico::ssNaoInstalado;
    case platform::ServiceState::Running:
      return TStatusServico::ssEmExecucao;
    case platform::ServiceState::Stopped:
      return TStatusServico::ssParado;
    case platform::ServiceState::Paused:
      return TStatusServico::ssPausado;
    case platform::ServiceState::Unknown:
      break;
  }
  return TStatusServico::ssIndefinido;
}
