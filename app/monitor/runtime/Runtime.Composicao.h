#pragma once

#include <filesystem>
#include <memory>

#include "Controller.Painel.h"
#include "Oriel.Inicializacao.h"
#include "Oriel.ModoServico.h"
#include "Service.Metricas.Publicacao.h"
#include "Util.ApiEmissor.h"
#include "Util.OuvintesOriel.h"
#include "helpers/Util.Funcoes.h"
#include "foundation/Util.Implantacao.h"
#include "issuerapi/Service.NFCEApi.h"
#include "update/Service.AtualizacaoAutomatica.h"
#include "update/Service.Recursos.h"

class TLogArquivo;

// Oriel's services, built once by its entry and handed down: the deployment settings read once,
// the helper class, the issuer's client and the update service, all writing to one log.
class TServicosOriel {
 public:
  // `pPasta` is Oriel's folder, where the deployment settings, the issuer and the versions lie;
  // `pModo` says whether the service account starts the issuer and applies the updates.
  // `pIniciadaPelaAtualizacao`: this copy was started by an update of Oriel ("Update").
  TServicosOriel(TLogArquivo& pLog, const std::filesystem::path& pPasta, TModoServico pModo,
                 bool pIniciadaPelaAtualizacao = false);
  TServicosOriel(const TServicosOriel&) = delete;
  TServicosOriel& operator=(const TServicosOriel&) = delete;

  TLogArquivo& Log() const { return vLog; }
  const TImplantacao& Implantacao() const { return vImplantacao; }
  const TModoServico& ModoServico() const { return vModo; }
  // The panel's surroundings on the running machine.
  TAmbientePainel AmbientePainel();
  // Those who watch the panel's checks and starts and the update cycle's outcomes attach here,
  // before the panel is built.
  TOuvintesOriel& Ouvintes() { return vOuvintes; }
  // Publishes this run's metrics as the deployment settings ask, into `pNomeArquivo` of the metrics
  // folder: the supervising Oriel and the update run each write a file of their own.
  void PublicaMetricas(const std::string& pNomeArquivo);

 private:
  TLogArquivo& vLog;
  std::filesystem::path vPasta;
  TModoServico vModo;
  bool vIniciadaPelaAtualizacao;
  TImplantacao vImplantacao;
  TFuncoes vFuncoes;
  TNFCEApi vApi;
  TApiEmissorNFCe vApiEmissor;
  TRecursosService vRecursos;
  TAtualizacaoAutomaticaService vAtualizacao;
  TOuvintesOriel vOuvintes;
  std::unique_ptr<TPublicacaoMetricas> vMetricas;  // none unless the deployment settings ask for metrics
};

// An Oriel run by another account than the owner of its folder `pPasta` (an operator, in the
// service install) writes its log in a folder of its own inside the shared log folder.
void SeparaLogDaConta(TLogArquivo& pLog, const std::filesystem::path& pPasta);

// Whether the service account does the work on this machine, decided from the starter's service
// and the owner of Oriel's folder `pPasta`, with one line in the log.
TModoServico ModoServicoDaMaquina(const std::filesystem::path& pPasta, TLogArquivo& pLog);

// The start-up's surroundings on the running machine: Oriel's executable and the process count.
TAmbienteInicializacao AmbienteInicializacao(TLogArquivo& pLog);
