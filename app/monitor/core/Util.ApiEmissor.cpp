/*
 * Passes each call unchanged to the issuer's API client and hands back its result. Only
 * Diagnostico does work of its own: it translates the client's last credentials failure into a
 * TDiagnosticoEmissor, so that callers need not know the client's types.
 */
#include "Util.ApiEmissor.h"

#include "issuerapi/Model.NFCEApi.h"
#include "issuerapi/Service.NFCEApi.h"

void TApiEmissorNFCe::SetUrlBase(const std::string& pUrlBase) { vApi.SetUrlBase(pUrlBase); }

bool TApiEmissorNFCe::StatusAPI() { return vApi.StatusAPI(); }

std::unique_ptr<TStatusEmissaoEmpresasResponse> TApiEmissorNFCe::ConsultaStatusEmissaoEmpresas() {
  return vApi.ConsultaStatusEmissaoEmpresas();
}

std::unique_ptr<TInformacoesSistemaResponse> TApiEmissorNFCe::InformacoesSistema() { return vApi.InformacoesSistema(); }

std::unique_ptr<TProcessosEmExecucaoResponse> TApiEmissorNFCe::ProcessosEmExecucao() {
  return vApi.ProcessosEmExecucao();
}

bool TApiEmissorNFCe::FinalizaAPI() { return vApi.FinalizaAPI(); }

void TApiEmissorNFCe::CancelaTransferencias() { vApi.CancelaTransferencias(); }

TDiagnosticoEmissor TApiEmissorNFCe::Diagnostico() const {
  const TNFCEApi::TUltimaFalhaCredenciais falha = vApi.FalhaCredenciais();
  switch (falha.Falha) {
    case TNFCEApi::TFalhaCredenciais::Recusadas:
      return {TFalhaEmissor::CredenciaisRecusadas, {}};
    case TNFCEApi::TFalhaCredenciais::DestinoNaoConfiavel:
      // The only failure that carries the client's reason along; refused credentials leave the
      // second field empty.
      return {TFalhaEmissor::PortaDeOutraConta, falha.Motivo};
    // Falls to the value-initialized result below.
    case TNFCEApi::TFalhaCredenciais::Nenhuma:
      break;
  }
  return {};
}
