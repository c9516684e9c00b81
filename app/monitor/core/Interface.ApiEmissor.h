#pragma once

#include <memory>
#include <string>

#include "Model.EventosOriel.h"

class TInformacoesSistemaResponse;
class TProcessosEmExecucaoResponse;
class TStatusEmissaoEmpresasResponse;

// The issuer's operations the panel and the update cycle use. Each operation logs and reports its
// own failure (false or a null answer) the way the issuer's client does.
class IApiEmissor {
 public:
  virtual ~IApiEmissor() = default;

  // Base address of the requests that follow, until it is set again.
  virtual void SetUrlBase(const std::string& pUrlBase) = 0;
  virtual bool StatusAPI() = 0;
  virtual std::unique_ptr<TStatusEmissaoEmpresasResponse> ConsultaStatusEmissaoEmpresas() = 0;
  virtual std::unique_ptr<TInformacoesSistemaResponse> InformacoesSistema() = 0;
  virtual std::unique_ptr<TProcessosEmExecucaoResponse> ProcessosEmExecucao() = 0;
  // Asks the issuer to end itself.
  virtual bool FinalizaAPI() = 0;
  // Why the last request found no issuer to talk to, when the client can tell: credentials
  // refused, or another account holding the issuer's port.
  virtual TDiagnosticoEmissor Diagnostico() const = 0;
  // Ends every request in flight at once, so that no caller waits for a slow answer at exit.
  virtual void CancelaTransferencias() = 0;
};
