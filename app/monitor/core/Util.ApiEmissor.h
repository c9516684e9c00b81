/*
 * Adapts a TNFCEApi to the IApiEmissor interface. The client is only forward declared, so
 * including this header does not pull in the client's own headers.
 */
#pragma once

#include "Interface.ApiEmissor.h"

class TNFCEApi;

// The issuer's operations through the issuer's API client.
class TApiEmissorNFCe : public IApiEmissor {
 public:
  explicit TApiEmissorNFCe(TNFCEApi& pApi) : vApi(pApi) {}

  void SetUrlBase(const std::string& pUrlBase) override;
  bool StatusAPI() override;
  std::unique_ptr<TStatusEmissaoEmpresasResponse> ConsultaStatusEmissaoEmpresas() override;
  std::unique_ptr<TInformacoesSistemaResponse> InformacoesSistema() override;
  std::unique_ptr<TProcessosEmExecucaoResponse> ProcessosEmExecucao() override;
  bool FinalizaAPI() override;
  TDiagnosticoEmissor Diagnostico() const override;
  void CancelaTransferencias() override;

 private:
  // Held by reference and not owned: the client must outlive this adapter.
  TNFCEApi& vApi;
};
