// The update cycle: new versions of Oriel and of the issuer looked up and downloaded, the issuer's
// executable replaced at a good time of day when it is idle, Oriel's own replaced and restarted.
#include <cmath>
#include <exception>

#include "Controller.Painel.h"
#include "Oriel.Inicializacao.h"
#include "foundation/Util.DateTimeParse.h"
#include "foundation/Util.GlobalVAR.h"
#include "foundation/Util.LogArquivo.h"
#include "issuerapi/Model.NFCEApi.h"
#include "Interface.ApiEmissor.h"
#include "update/Interface.AtualizacaoAutomatica.h"

namespace {

constexpr int kCategoriaAtualizacao = 10;
constexpr const char* kComplementoMonitor = "ATUALIZACAO_MNT";
constexpr const char* kComplementoApi = "ATUALIZACAO_API";

// Milliseconds since midnight, so that 18:00:00 compares equal however it was computed.
long long MilissegundosDoDia(TDateTime pMomento) { return std::llround(TimeOf(pMomento) * MSecsPerDay); }

}  // namespace

void TfrmPainel::tmrVersaoTimer() { AtualizaVersaoSistema(); }

void TfrmPainel::AtualizaVersaoSistema() {
  if (!vAmbiente.Atualizacao) return;
  // A cycle can outlast the hour (its restart loop has no limit): a trigger meanwhile is skipped.
  bool emAndamento = false;
  if (!vCicloAtualizacao.compare_exchange_strong(emAndamento, true)) {
    vLog.Debug(this, "Ciclo de atualização em andamento; este disparo foi ignorado.");
    return;
  }
  // A cycle that could not start leaves the way free for the next trigger.
  if (!vTarefas.Inicia([this] { CicloAtualizacao(); })) vCicloAtualizacao = false;
}

void TfrmPainel::CicloAtualizacao() {
  try {
    VerificaAtualizacoes();
    VerificaVersaoNova();
    vPrimeiraTentativaAtualizacao = false;
  } catch (const std::exception& e) {
    vLog.Erro(this, e.what());
  }
  vCicloAtualizacao = false;
}

std::string TfrmPainel::CaminhoVersoes() const { return CaminhoAplicacao() + "VERSOES_N"; }

void TfrmPainel::VerificaAtualizacoes() {
  IAtualizacaoAutomatica& atualizacao = *vAmbiente.Atualizacao;
  atualizacao.VerificaAtualizacao(kCategoriaAtualizacao, VersaoSistema, kComplementoMonitor, true);

  vApi.SetUrlBase(Configuracoes().EnderecoAPI);
  const std::unique_ptr<TInformacoesSistemaResponse> informacoes = vApi.InformacoesSistema();
  if (!informacoes || informacoes->versao().empty()) {
    vLog.Erro(this, "Não foi possível obter informações da versão do Veltra NFC-e para atualização.");
    return;
  }
  const std::optional<TDateTime> melhorHorario = TryStrToTime(informacoes->melhorHorarioAtualizacaoSistema());
  vMelhorHorarioAtualizacao = melhorHorario ? TimeOf(*melhorHorario) : EncodeTime(18, 0, 0, 0);
  atualizacao.VerificaAtualizacao(kCategoriaAtualizacao, informacoes->versao(), kComplementoApi, true);
}

void TfrmPainel::VerificaVersaoNova() {
  const std::string emissor = vGuarda.Executavel();
  if (vAmbiente.Atualizacao->TemNovaVersaoLocalBaixada(emissor, CaminhoVersoes())) {
    vAtualizando = true;
    AtualizaVersaoAPI();
    // Whatever stands at the issuer's path is started until an issuer runs; only Oriel's end stops it.
    while (vGuarda.ProcessosRodando() == 0 && !vGuarda.Encerrando()) {
      vLog.Debug(this, "Iniciando API pela VerificaVersaoNova");
      ExecutarAPI();
      vRelogio.Sleep(std::chrono::milliseconds(2000));
    }
  }
  AtualizaVersaoMonitor();
  vAtualizando = false;
}

void TfrmPainel::AtualizaVersaoAPI() {
  vAtualizando = true;
  if (MilissegundosDoDia(vRelogio.Now()) < MilissegundosDoDia(vMelhorHorarioAtualizacao) &&
      !vPrimeiraTentativaAtualizacao)
    return;

  vApi.SetUrlBase(Configuracoes().EnderecoAPI);
  const std::unique_ptr<TProcessosEmExecucaoResponse> processos = vApi.ProcessosEmExecucao();
  if (processos && processos->processosEmExecucao()) {
    vLog.Debug(this,
                       "A atualização de versão do Veltra NFC-e não foi realizada, pois existem processos em execução. "
                       "Uma nova tentativa de atualização será realizada em 60 minutos.\rProcessos: " +
                           processos->processos());
    return;
  }
  vGuarda.PedeFinalizacao();
  vGuarda.AguardaFinalizacao();
  if (vGuarda.ProcessosRodando() > 0) return;

  vLog.Debug(this, "Atualizando versão da API.");
  vAmbiente.Atualizacao->AtualizaVersaoLocalBaixada(vGuarda.Executavel(), CaminhoVersoes());
}

void TfrmPainel::AtualizaVersaoMonitor() {
  const std::string monitor = vAmbiente.ExecutavelMonitor.string();
  if (!vAmbiente.Atualizacao->AtualizaVersaoLocalBaixada(monitor, CaminhoVersoes())) return;
  vLog.Debug(this, "Versão do monitor atualizada. Reiniciando sistema.");
  const platform::StartResult iniciado = vAmbiente.IniciaProgramaComArgumentos(monitor, {kArgumentoAtualizacao});
  // Ending without a new copy running would leave the machine without a monitor.
  if (!iniciado.started) {
    vLog.Erro(this, "Não foi possível iniciar " + monitor + ": " + iniciado.error);
    return;
  }
  vGuarda.MarcaEncerramento(true);
  vExibicao.NaTela([this] { vAplicacao.Terminate(); });
}
