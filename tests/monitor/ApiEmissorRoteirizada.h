#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "Interface.ApiEmissor.h"
#include "issuerapi/Model.NFCEApi.h"

// One branch as the issuer reports it in its emission status list.
struct FilialRoteirizada {
  std::string Cnpj;
  int StatusEmissao = 0;
  int TipoAmbiente = 0;
  std::string Empresa = "Loja " + Cnpj;
  std::string VencimentoCertificado = "31/12/2027";
  int NotasContingencia = 3;
};

// The issuer's operations as a test scripts them: each one does what its function says (a test
// replaces the functions, or uses the shortcuts below) and every call is counted. Calls come on
// the panel's worker threads.
class ApiEmissorRoteirizada : public IApiEmissor {
 public:
  std::function<bool()> AoStatus = [] { return false; };
  std::function<std::unique_ptr<TStatusEmissaoEmpresasResponse>()> AoConsultarFiliais = [] { return nullptr; };
  std::function<std::unique_ptr<TInformacoesSistemaResponse>()> AoInformar = [] { return nullptr; };
  std::function<std::unique_ptr<TProcessosEmExecucaoResponse>()> AoListarProcessos = [] { return nullptr; };
  std::function<bool()> AoFinalizar = [] { return false; };
  std::function<void()> AoCancelar = [] {};

  // Replaces one of the functions above while workers may be calling it.
  template <class F, class G>
  void Troca(F& pFuncao, G pNova) {
    std::lock_guard trava(vMutex);
    pFuncao = std::move(pNova);
  }

  // On line, reporting these branches (validation refused with its messages when not `pSucesso`).
  void OnLine(std::vector<FilialRoteirizada> pFiliais, bool pSucesso = true, std::vector<std::string> pMensagens = {}) {
    std::lock_guard trava(vMutex);
    AoStatus = [] { return true; };
    AoConsultarFiliais = [=] { return Filiais(pFiliais, pSucesso, pMensagens); };
  }
  // Silent: the status check and every other request fail as an unreachable issuer's do.
  void Silenciosa() {
    std::lock_guard trava(vMutex);
    AoStatus = [] { return false; };
    AoConsultarFiliais = [] { return nullptr; };
    AoInformar = [] { return nullptr; };
    AoListarProcessos = [] { return nullptr; };
    AoFinalizar = [] { return false; };
  }
  // The status check raises an error with that text, as an error answer makes the client do.
  void StatusComErro(const std::string& pMotivo) {
    std::lock_guard trava(vMutex);
    AoStatus = [pMotivo]() -> bool { throw std::runtime_error(pMotivo); };
  }
  void InformaVersao(const std::string& pVersao, const std::string& pMelhorHorario) {
    std::lock_guard trava(vMutex);
    AoInformar = [=] {
      auto resposta = std::make_unique<TInformacoesSistemaResponse>();
      resposta->Setversao(pVersao);
      resposta->SetmelhorHorarioAtualizacaoSistema(pMelhorHorario);
      return resposta;
    };
  }
  void ListaProcessos(bool pEmExecucao, const std::string& pProcessos) {
    std::lock_guard trava(vMutex);
    AoListarProcessos = [=] {
      auto resposta = std::make_unique<TProcessosEmExecucaoResponse>();
      resposta->SetprocessosEmExecucao(pEmExecucao);
      resposta->Setprocessos(pProcessos);
      return resposta;
    };
  }

  static std::unique_ptr<TStatusEmissaoEmpresasResponse> Filiais(const std::vector<FilialRoteirizada>& pFiliais,
                                                                 bool pSucesso = true,
                                                                 const std::vector<std::string>& pMensagens = {}) {
    auto validacao = std::make_unique<TValidacaoResponse>();
    validacao->Setsucesso(pSucesso);
    validacao->Setmensagens(pMensagens);
    std::vector<std::unique_ptr<TRetornoStatusEmissao>> itens;
    for (const FilialRoteirizada& filial : pFiliais) {
      auto item = std::make_unique<TRetornoStatusEmissao>();
      item->Setcnpj(filial.Cnpj);
      item->Setempresa(filial.Empresa);
      item->SetstatusEmissao(filial.StatusEmissao);
      item->SettipoAmbiente(filial.TipoAmbiente);
      item->SetvencimentoCertificado(filial.VencimentoCertificado);
      item->SetquantidadeNotasContingencia(filial.NotasContingencia);
      itens.push_back(std::move(item));
    }
    auto resposta = std::make_unique<TStatusEmissaoEmpresasResponse>();
    resposta->SetretornoValidacao(std::move(validacao));
    resposta->SetretornoStatusEmissao(std::move(itens));
    return resposta;
  }

  void SetUrlBase(const std::string& pUrlBase) override {
    std::lock_guard trava(vMutex);
    vUrlBase = pUrlBase;
  }
  bool StatusAPI() override { return Chama("StatusAPI", AoStatus); }
  std::unique_ptr<TStatusEmissaoEmpresasResponse> ConsultaStatusEmissaoEmpresas() override {
    return Chama("ConsultaStatusEmissaoEmpresas", AoConsultarFiliais);
  }
  std::unique_ptr<TInformacoesSistemaResponse> InformacoesSistema() override {
    return Chama("InformacoesSistema", AoInformar);
  }
  std::unique_ptr<TProcessosEmExecucaoResponse> ProcessosEmExecucao() override {
    return Chama("ProcessosEmExecucao", AoListarProcessos);
  }
  bool FinalizaAPI() override { return Chama("FinalizaAPI", AoFinalizar); }
  void CancelaTransferencias() override { Chama("CancelaTransferencias", AoCancelar); }
  TDiagnosticoEmissor Diagnostico() const override {
    std::lock_guard trava(vMutex);
    return DiagnosticoAtual;
  }
  void DefineDiagnostico(TDiagnosticoEmissor pDiagnostico) {
    std::lock_guard trava(vMutex);
    DiagnosticoAtual = std::move(pDiagnostico);
  }

  // How many times the operation of that name was called.
  int Chamadas(const std::string& pOperacao) {
    std::lock_guard trava(vMutex);
    return vChamadas[pOperacao];
  }
  // The base address each call of that operation went to.
  std::vector<std::string> Enderecos(const std::string& pOperacao) {
    std::lock_guard trava(vMutex);
    return vEnderecos[pOperacao];
  }
  std::string UrlBase() {
    std::lock_guard trava(vMutex);
    return vUrlBase;
  }

 private:
  template <class F>
  typename F::result_type Chama(const std::string& pOperacao, const F& pFuncao) {
    F funcao;
    {
      std::lock_guard trava(vMutex);
      ++vChamadas[pOperacao];
      vEnderecos[pOperacao].push_back(vUrlBase);
      funcao = pFuncao;
    }
    return funcao();  // outside the lock: a scripted call may wait for the test
  }

  mutable std::mutex vMutex;
  std::string vUrlBase;
  TDiagnosticoEmissor DiagnosticoAtual;
  std::map<std::string, int> vChamadas;
  std::map<std::string, std::vector<std::string>> vEnderecos;
};
