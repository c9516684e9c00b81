#pragma once

#include <string>

// State of a system service, in this order.
enum class TStatusServico { ssIndefinido, ssNaoInstalado, ssEmExecucao, ssParado, ssPausado };

// System services of the local machine, through its service manager (systemd here).
class TFuncoesServicos {
 public:
  // True when the service manager accepted the request; False when it does not answer, does not
  // know the service or refuses.
  bool IniciarServico(const std::string& pNomeServico) const;
  bool PararServico(const std::string& pNomeServico) const;

  // ssIndefinido when the service manager does not answer or the service is on its way between
  // states; ssNaoInstalado when it does not know the service.
  TStatusServico VerificaServico(const std::string& pNomeServico) const;
};
