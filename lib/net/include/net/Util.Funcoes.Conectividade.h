#pragma once

#include <string>
#include <utility>

#include "foundation/Util.Implantacao.h"

// Whether the machine reaches a network, the internet, or a given address (one theme of TFuncoes).
class TFuncoesConectividade {
 public:
  // `pSiteInternet`: the public site VerificaConexaoInternet asks for.
  explicit TFuncoesConectividade(std::string pSiteInternet = SiteInternetPadrao())
      : vSiteInternet(std::move(pSiteInternet)) {}

  // True when some network interface other than loopback is up and has an address.
  bool VerificaRedeConfigurada() const;

  // True when a plain GET of the public site completes without error, with 3000 ms to connect and
  // at most 3000 ms without data.
  bool VerificaConexaoInternet() const;
  // The same against `pSite`.
  bool VerificaConexaoInternet(const std::string& pSite) const;

  // True when the address answers with status 200 or 300 (redirects followed, proxy settings of
  // the environment, nothing cached).
  bool VerificaConectividade(const std::string& pUrl) const;

 private:
  std::string vSiteInternet;
};
