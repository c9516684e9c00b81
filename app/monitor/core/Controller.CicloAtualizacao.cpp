/*
 * Runs an update cycle from the query to the swap of the issuer's executable and then of the
 * monitor's own. A trigger reserves the single cycle slot, a worker asks the update service for
 * new versions, and what waits in the versions folder is then installed. Swap steps are recorded
 * in memory and in a file before the work they name, so that an interrupted cycle can be taken up
 * from them. A new version that is started but shows no sign of life within its limit is rolled
 * back.
 */
#include "Controller.CicloAtualizacao.h"

#include <cmath>
#include <exception>

#include "Interface.ApiEmissor.h"
#include "Oriel.Inicializacao.h"
#include "foundation/Util.DateTimeParse.h"
#include "foundation/Util.GlobalVAR.h"
#include "issuerapi/Model.NFCEApi.h"
#include "update/Interface.AtualizacaoAutomatica.h"
#include "update/Interface.RestauracaoVersao.h"
#include "update/Model.Produtos.h"
#include "platform/Platform.Paths.h"

namespace {

constexpr int kCategoriaAtualizacao = 10;
constexpr std::chrono::milliseconds kPausaNovaCopia{1000};

// Milliseconds since midnight, so that 18:00:00 compares equal however it was computed.
long long MilissegundosDoDia(TDateTime pMomento) { return std::llround(TimeOf(pMomento) * MSecsPerDay); }

TDateTime HorarioPadrao() { return EncodeTime(18, 0, 0, 0); }

// Whole seconds for the log lines; the cast truncates, so 1500 ms reads "1".
std::string Segundos(std::chrono::milliseconds pTempo) {
  return std::to_string(std::chrono::duration_cast<std::chrono::seconds>(pTempo).count());
}

}  // namespace

TCicloAtualizacao::TCicloAtualizacao(TAmbienteAtualizacao pAmbiente, TPainelDoCiclo pPainel, TGuardaEmissor& pGuarda,
                                     IApiEmissor& pApi, Clock& pRelogio, TLogArquivo& pLog, LogSender pRemetente,
                                     TTarefas& pTarefas, IOuvinteOriel& pOuvinte)
    : vAmbiente(std::move(pAmbiente)),
      vPainel(std::move(pPainel)),
      vGuarda(pGuarda),
      vApi(pApi),
      vRelogio(pRelogio),
      vLog(pLog),
      vRemetente(std::move(pRemetente)),
      vTarefas(pTarefas),
      vOuvinte(pOuvinte) {
  // Without this the best time would stay at its initial 0, which is midnight, and no hour of the
  // day would hold back an issuer swap.
  Reinicia();
}

// Leaves vEmAndamento and the first-attempt mark alone: a cycle under way keeps its slot and goes
// on.
void TCicloAtualizacao::Reinicia() {
  vMelhorHorarioAtualizacao = HorarioPadrao();
  vAtualizando = false;
}

// The atomic exchange lets one of several simultaneous triggers through. Whoever gets true owns
// the slot and must set vEmAndamento back to false, also when its worker could not be started;
// otherwise every later trigger is skipped.
bool TCicloAtualizacao::Reserva() {
  bool emAndamento = false;
  if (vEmAndamento.compare_exchange_strong(emAndamento, true)) return true;
  vLog.Debug(vRemetente, "Ciclo de atualização em andamento; este disparo foi ignorado.");
  return false;
}

void TCicloAtualizacao::AtualizaVersaoSistema() {
  if (vAmbiente.Modo.PorServico) {
    // The service account's run does the work; its state file tells what it did.
    if (!Reserva()) return;
    const bool iniciada = vTarefas.Inicia([this] {
      std::string motivo;
      if (!vAmbiente.IniciaServico || !vAmbiente.IniciaServico(kServicoAtualizacao, motivo))
        vLog.Erro(vRemetente, "Não foi possível pedir a atualização ao serviço " + std::string(kServicoAtualizacao) +
                                  ": " + motivo);
      // The slot covers only the request to the service manager, not the run that it starts.
      vEmAndamento = false;
    });
    if (!iniciada) vEmAndamento = false;
    return;
  }
  // The service is tested before the slot is taken, so a null one returns with nothing to release.
  if (!vAmbiente.Atualizacao || !Reserva()) return;
  // A cycle that could not start leaves the way free for the next trigger.
  if (!vTarefas.Inicia([this] { Ciclo(); })) vEmAndamento = false;
}

void TCicloAtualizacao::Ciclo() {
  try {
    Registra(EstadoNaEtapa(TEtapaAtualizacao::Consulta));
    // The callback captures this object and records a state made from the step alone, without
    // product or versions. It is removed before VerificaVersaoNova so that it cannot overwrite the
    // fuller state of a swap, and once more after the catch for a cycle that threw before getting
    // there.
    vAmbiente.Atualizacao->AvisaEtapas([this](TEtapaAtualizacao pEtapa) { Registra(EstadoNaEtapa(pEtapa)); });
    VerificaAtualizacoes();
    vAmbiente.Atualizacao->AvisaEtapas({});
    VerificaVersaoNova();
    // Reached only when nothing threw: after a failed cycle the next one may still swap the issuer
    // at any hour.
    vPrimeiraTentativaAtualizacao = false;
  } catch (const std::exception& e) {
    vLog.Erro(vRemetente, e.what());
  }
  vAmbiente.Atualizacao->AvisaEtapas({});
  // A cycle that swapped nothing leaves no step under way; an outcome stays for display.
  const TEtapaAtualizacao etapa = Estado().Etapa;
  if (etapa != TEtapaAtualizacao::Concluido && etapa != TEtapaAtualizacao::Revertido &&
      etapa != TEtapaAtualizacao::VerificacaoSaude)
    Registra({});
  // Released last, after the state was cleared, so that a new cycle's first step is not wiped by
  // this one.
  vEmAndamento = false;
}

// The folder sits beside the issuer, and the monitor's new version is looked for there too: an
// issuer at /a/b/issuer gives /a/b/VERSOES_N.
std::string TCicloAtualizacao::CaminhoVersoes() const {
  return platform::Utf8FromPath(platform::PathFromUtf8(Emissor()).parent_path() / kPastaVersoes);
}

TRegistroCiclo TCicloAtualizacao::Registro() const {
  return TRegistroCiclo(platform::PathFromUtf8(Emissor()).parent_path() / kPastaVersoesAntigas);
}

TEstadoCiclo TCicloAtualizacao::Estado() const {
  if (vAmbiente.Modo.PorServico) return Registro().Le();
  std::lock_guard trava(vEstadoMutex);
  return vEstado;
}

// Stamps the time, then updates memory before the file. A failed write is only logged: the cycle
// goes on, but a restart would then find the previous state. The lock covers just the copy in
// memory, so readers of Estado do not wait for the disk.
void TCicloAtualizacao::Registra(TEstadoCiclo pEstado) {
  pEstado.Momento = vRelogio.Now();
  {
    std::lock_guard trava(vEstadoMutex);
    vEstado = pEstado;
  }
  try {
    Registro().Grava(pEstado);
  } catch (const std::exception& e) {
    vLog.Erro(vRemetente, std::string("Não foi possível gravar o estado da atualização: ") + e.what());
  }
}

// Ends a swap with its outcome. The process id is dropped so that no later run acts on a number
// the system may have given to another process. The state is written before the listener is told,
// and a listener that throws does not change the outcome.
void TCicloAtualizacao::Conclui(TEstadoCiclo pEstado, TEtapaAtualizacao pEtapa, TDesfechoAtualizacao pDesfecho) {
  pEstado.Etapa = pEtapa;
  pEstado.Processo = 0;
  Registra(pEstado);
  try {
    vOuvinte.AtualizacaoConcluida({pEstado.Produto, pEstado.VersaoAnterior, pEstado.VersaoNova, pDesfecho});
  } catch (const std::exception& e) {
    vLog.Erro(vRemetente, std::string("Falha ao avisar o fim da atualização: ") + e.what());
  }
}

void TCicloAtualizacao::VerificaAtualizacoes() {
  IAtualizacaoAutomatica& atualizacao = *vAmbiente.Atualizacao;
  // The monitor's query comes first because it needs nothing from the issuer: when the issuer does
  // not answer below, only its own query is left out.
  atualizacao.VerificaAtualizacao(kCategoriaAtualizacao, VersaoSistema, kComplementoMonitor, true);

  vApi.SetUrlBase(vPainel.EnderecoAPI());
  const std::unique_ptr<TInformacoesSistemaResponse> informacoes = vApi.InformacoesSistema();
  if (!informacoes || informacoes->versao().empty()) {
    vLog.Erro(vRemetente, "Não foi possível obter informações da versão do Veltra NFC-e para atualização.");
    return;
  }
  const std::optional<TDateTime> melhorHorario = TryStrToTime(informacoes->melhorHorarioAtualizacaoSistema());
  // A time that cannot be parsed falls back to 18:00. The early return above leaves the time from
  // an earlier cycle in force.
  vMelhorHorarioAtualizacao = melhorHorario ? TimeOf(*melhorHorario) : HorarioPadrao();
  // The monitor's query may have moved the recorded step on through the callback, so it is set
  // back for the issuer's query.
  Registra(EstadoNaEtapa(TEtapaAtualizacao::Consulta));
  atualizacao.VerificaAtualizacao(kCategoriaAtualizacao, informacoes->versao(), kComplementoApi, true);
}

void TCicloAtualizacao::VerificaVersaoNova() {
  if (vAmbiente.Atualizacao->TemNovaVersaoLocalBaixada(Emissor(), CaminhoVersoes())) {
    vAtualizando = true;
    // False means the issuer was not swapped and may have been stopped, so it is started again if
    // none runs. After a swap the health check has already seen to the start.
    if (!AtualizaVersaoAPI()) AguardaEmissorDeixadoComoEstava();
  }
  vAtualizando = false;
  AtualizaVersaoMonitor();
}

bool TCicloAtualizacao::AtualizaVersaoAPI() {
  vAtualizando = true;
  // With 18:00 as the best time, 17:59 gives 64,740,000 < 64,800,000 and the swap waits; 18:00
  // itself goes on. After midnight the count restarts at 0, so the wait begins again. The first
  // attempt skips this test.
  if (MilissegundosDoDia(vRelogio.Now()) < MilissegundosDoDia(vMelhorHorarioAtualizacao) &&
      !vPrimeiraTentativaAtualizacao)
    return false;

  vApi.SetUrlBase(vPainel.EnderecoAPI());
  const std::unique_ptr<TProcessosEmExecucaoResponse> processos = vApi.ProcessosEmExecucao();
  if (processos && processos->processosEmExecucao()) {
    vLog.Debug(vRemetente,
               "A atualização de versão do Veltra NFC-e não foi realizada, pois existem processos em execução. "
               "Uma nova tentativa de atualização será realizada em 60 minutos.\rProcessos: " +
                   processos->processos());
    return false;
  }
  // Both versions are read before the swap, while the old one is still installed. A later resume
  // compares VersaoNova with the installed version to tell whether the swap took place.
  TEstadoCiclo estado{.Etapa = TEtapaAtualizacao::ParadaEmissor,
                      .Produto = kComplementoApi,
                      .VersaoAnterior = vAmbiente.Atualizacao->VersaoInstalada(kComplementoApi),
                      .VersaoNova = vAmbiente.Atualizacao->VersaoAguardando(Emissor()).Versao};
  Registra(estado);
  vGuarda.PedeFinalizacao();
  vGuarda.AguardaFinalizacao();
  // An issuer still running after the wait is not replaced; the empty state leaves nothing to
  // resume.
  if (vGuarda.ProcessosRodando() > 0) {
    Registra({});
    return false;
  }

  vLog.Debug(vRemetente, "Atualizando versão da API.");
  estado.Etapa = TEtapaAtualizacao::Instalacao;
  Registra(estado);
  if (!vAmbiente.Atualizacao->AtualizaVersaoLocalBaixada(Emissor(), CaminhoVersoes())) {
    Conclui(estado, TEtapaAtualizacao::Parado, TDesfechoAtualizacao::Falhou);
    return false;
  }
  estado.Etapa = TEtapaAtualizacao::VerificacaoSaude;
  Registra(estado);
  VerificaSaudeEmissor(estado);
  // True even when the health check rolled the new version back: it tells that a swap was made,
  // not that it lasted.
  return true;
}

bool TCicloAtualizacao::EmissorResponde() {
  try {
    vApi.SetUrlBase(vPainel.EnderecoAPI());
    return vApi.StatusAPI();
  } catch (const std::exception&) {
    return false;  // an error answer is no answer of a healthy issuer; the client logged it
  }
}

void TCicloAtualizacao::AtualizaVersaoMonitor() {
  const std::string monitor = platform::Utf8FromPath(vAmbiente.ExecutavelMonitor);
  IAtualizacaoAutomatica& atualizacao = *vAmbiente.Atualizacao;
  if (!atualizacao.TemNovaVersaoLocalBaixada(monitor, CaminhoVersoes())) return;
  TEstadoCiclo estado{.Etapa = TEtapaAtualizacao::Instalacao,
                      .Produto = kComplementoMonitor,
                      .VersaoAnterior = VersaoSistema,
                      .VersaoNova = atualizacao.VersaoAguardando(monitor).Versao};
  Registra(estado);
  if (!atualizacao.AtualizaVersaoLocalBaixada(monitor, CaminhoVersoes())) {
    Conclui(estado, TEtapaAtualizacao::Parado, TDesfechoAtualizacao::Falhou);
    return;
  }
  if (!vPainel.EncerraOriel) {
    // Run without a window: the new Oriel is what the operators' next start runs.
    vLog.Debug(vRemetente, "Versão do monitor atualizada; ela será usada no próximo início do monitor.");
    Conclui(estado, TEtapaAtualizacao::Concluido, TDesfechoAtualizacao::Instalada);
    return;
  }
  vLog.Debug(vRemetente, "Versão do monitor atualizada. Reiniciando sistema.");
  std::error_code erro;
  // A signal left by an earlier update would make NovaCopiaRespondeu accept a copy that never came
  // up, so it is removed before the start.
  std::filesystem::remove(vAmbiente.ExecutavelMonitor.parent_path() / kSinalNovaCopia, erro);
  estado.Etapa = TEtapaAtualizacao::VerificacaoSaude;
  Registra(estado);
  const platform::StartResult iniciado = vAmbiente.IniciaProgramaComArgumentos(monitor, {kArgumentoAtualizacao});
  // Ending without a new copy running would leave the machine without a monitor.
  if (!iniciado.started) {
    RestauraMonitor(estado, "não pôde ser iniciada: " + iniciado.error);
    return;
  }
  // Lets RestauraMonitor end this very process if it does not answer; when the start failed the id
  // stays 0 and nothing is ended.
  estado.Processo = iniciado.pid;
  Registra(estado);
  if (!NovaCopiaRespondeu()) {
    RestauraMonitor(estado, "não respondeu em " + Segundos(vAmbiente.LimiteRespostaMonitor) + " segundos");
    return;
  }
  // The outcome is recorded and announced while this copy still runs, before it asks for its own
  // end.
  Conclui(estado, TEtapaAtualizacao::Concluido, TDesfechoAtualizacao::Instalada);
  vGuarda.MarcaEncerramento(true);
  vPainel.EncerraOriel();
}

bool TCicloAtualizacao::NovaCopiaRespondeu() {
  const std::filesystem::path sinal = vAmbiente.ExecutavelMonitor.parent_path() / kSinalNovaCopia;
  const Clock::MonotonicTime inicio = vRelogio.Monotonic();
  // The signal is looked for before the limit, so one that arrives during the last pause still
  // counts. With a limit of 2500 ms the checks fall at about 0, 1000, 2000 and 3000 ms, and the
  // last one gives up.
  for (;;) {
    std::error_code erro;
    if (std::filesystem::exists(sinal, erro)) {
      std::filesystem::remove(sinal, erro);
      return true;
    }
    if (vGuarda.Encerrando() || vRelogio.ElapsedSince(inicio) >= vAmbiente.LimiteRespostaMonitor) return false;
    vRelogio.Sleep(kPausaNovaCopia);
  }
}

void TCicloAtualizacao::RestauraMonitor(TEstadoCiclo pEstado, const std::string& pMotivo) {
  const std::string monitor = platform::Utf8FromPath(vAmbiente.ExecutavelMonitor);
  // Recorded first: a crash from here on finishes the rollback at the next start.
  pEstado.Etapa = TEtapaAtualizacao::Revertido;
  Registra(pEstado);
  const bool restaurado = vAmbiente.Restauracao->RestauraVersaoAnterior(monitor);
  // The version is refused even when the previous file could not be put back, and only after that
  // attempt: a resumed rollback takes a version still recorded as installed as unfinished work.
  vAmbiente.Restauracao->RecusaVersaoInstalada(kComplementoMonitor);
  // A new copy that comes up late must not run beside this one.
  if (pEstado.Processo != 0 && vAmbiente.EncerraProcesso && vAmbiente.EncerraProcesso(pEstado.Processo, monitor))
    vLog.Debug(vRemetente,
               "A nova cópia do monitor (processo " + std::to_string(pEstado.Processo) + ") foi encerrada.");
  vLog.Erro(vRemetente, "A nova versão do monitor " + pMotivo + "; " +
                            (restaurado ? "a versão anterior foi restaurada de VERSOES_OLD"
                                        : "não foi possível restaurar a versão anterior de VERSOES_OLD") +
                            ", esta versão não será instalada novamente e o monitor segue em execução.");
  Conclui(pEstado, TEtapaAtualizacao::Revertido, TDesfechoAtualizacao::Revertida);
}
