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
#include "platform/Platform.Paths.h"

namespace {

constexpr int kCategoriaAtualizacao = 10;
constexpr const char* kComplementoMonitor = "ATUALIZACAO_MNT";
constexpr const char* kComplementoApi = "ATUALIZACAO_API";
constexpr std::chrono::milliseconds kPausaInicioEmissor{2000};
constexpr std::chrono::milliseconds kPausaNovaCopia{1000};

// Milliseconds since midnight, so that 18:00:00 compares equal however it was computed.
long long MilissegundosDoDia(TDateTime pMomento) { return std::llround(TimeOf(pMomento) * MSecsPerDay); }

TDateTime HorarioPadrao() { return EncodeTime(18, 0, 0, 0); }

std::string Segundos(std::chrono::milliseconds pTempo) {
  return std::to_string(std::chrono::duration_cast<std::chrono::seconds>(pTempo).count());
}

}  // namespace

TCicloAtualizacao::TCicloAtualizacao(TAmbienteAtualizacao pAmbiente, TPainelDoCiclo pPainel, TGuardaEmissor& pGuarda,
                                     IApiEmissor& pApi, Clock& pRelogio, TLogArquivo& pLog, LogSender pRemetente,
                                     TTarefas& pTarefas)
    : vAmbiente(std::move(pAmbiente)),
      vPainel(std::move(pPainel)),
      vGuarda(pGuarda),
      vApi(pApi),
      vRelogio(pRelogio),
      vLog(pLog),
      vRemetente(std::move(pRemetente)),
      vTarefas(pTarefas) {
  Reinicia();
}

void TCicloAtualizacao::Reinicia() {
  vMelhorHorarioAtualizacao = HorarioPadrao();
  vAtualizando = false;
}

void TCicloAtualizacao::AtualizaVersaoSistema() {
  if (!vAmbiente.Atualizacao) return;
  bool emAndamento = false;
  if (!vEmAndamento.compare_exchange_strong(emAndamento, true)) {
    vLog.Debug(vRemetente, "Ciclo de atualização em andamento; este disparo foi ignorado.");
    return;
  }
  // A cycle that could not start leaves the way free for the next trigger.
  if (!vTarefas.Inicia([this] { Ciclo(); })) vEmAndamento = false;
}

void TCicloAtualizacao::Ciclo() {
  try {
    VerificaAtualizacoes();
    VerificaVersaoNova();
    vPrimeiraTentativaAtualizacao = false;
  } catch (const std::exception& e) {
    vLog.Erro(vRemetente, e.what());
  }
  vEmAndamento = false;
}

std::string TCicloAtualizacao::CaminhoVersoes() const {
  return platform::Utf8FromPath(platform::PathFromUtf8(Emissor()).parent_path() / kPastaVersoes);
}

void TCicloAtualizacao::VerificaAtualizacoes() {
  IAtualizacaoAutomatica& atualizacao = *vAmbiente.Atualizacao;
  atualizacao.VerificaAtualizacao(kCategoriaAtualizacao, VersaoSistema, kComplementoMonitor, true);

  vApi.SetUrlBase(vPainel.EnderecoAPI());
  const std::unique_ptr<TInformacoesSistemaResponse> informacoes = vApi.InformacoesSistema();
  if (!informacoes || informacoes->versao().empty()) {
    vLog.Erro(vRemetente, "Não foi possível obter informações da versão do Veltra NFC-e para atualização.");
    return;
  }
  const std::optional<TDateTime> melhorHorario = TryStrToTime(informacoes->melhorHorarioAtualizacaoSistema());
  vMelhorHorarioAtualizacao = melhorHorario ? TimeOf(*melhorHorario) : HorarioPadrao();
  atualizacao.VerificaAtualizacao(kCategoriaAtualizacao, informacoes->versao(), kComplementoApi, true);
}

void TCicloAtualizacao::VerificaVersaoNova() {
  if (vAmbiente.Atualizacao->TemNovaVersaoLocalBaixada(Emissor(), CaminhoVersoes())) {
    vAtualizando = true;
    AguardaEmissor(AtualizaVersaoAPI());
  }
  AtualizaVersaoMonitor();
  vAtualizando = false;
}

bool TCicloAtualizacao::AtualizaVersaoAPI() {
  vAtualizando = true;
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
  vGuarda.PedeFinalizacao();
  vGuarda.AguardaFinalizacao();
  if (vGuarda.ProcessosRodando() > 0) return false;

  vLog.Debug(vRemetente, "Atualizando versão da API.");
  return vAmbiente.Atualizacao->AtualizaVersaoLocalBaixada(Emissor(), CaminhoVersoes());
}

bool TCicloAtualizacao::EmissorResponde() {
  try {
    vApi.SetUrlBase(vPainel.EnderecoAPI());
    return vApi.StatusAPI();
  } catch (const std::exception&) {
    return false;  // an error answer is no answer of a healthy issuer; the client logged it
  }
}

void TCicloAtualizacao::AguardaEmissor(bool pSubstituido) {
  const TDateTime inicio = vRelogio.Now();
  while (!vGuarda.Encerrando()) {
    if (vGuarda.ProcessosRodando() == 0) {
      vLog.Debug(vRemetente, "Iniciando API pela VerificaVersaoNova");
      vPainel.ExecutarAPI();
    } else if (!pSubstituido) {
      return;  // the issuer was left as it was and runs
    }
    vRelogio.Sleep(kPausaInicioEmissor);
    if (pSubstituido && EmissorResponde()) return;
    if (MilliSecondsBetween(vRelogio.Now(), inicio) >= vAmbiente.LimiteRespostaEmissor.count()) break;
  }
  if (pSubstituido && !vGuarda.Encerrando()) RestauraEmissor();
}

void TCicloAtualizacao::RestauraEmissor() {
  // A new issuer still up without answering would keep the old one from its port.
  if (vGuarda.ProcessosRodando() > 0) {
    vGuarda.PedeFinalizacao();
    vGuarda.AguardaFinalizacao();
  }
  const bool restaurado = vAmbiente.Restauracao->RestauraVersaoAnterior(Emissor());
  vAmbiente.Restauracao->RecusaVersaoInstalada(kComplementoApi);
  if (vGuarda.ProcessosRodando() == 0) vPainel.ExecutarAPI();
  vLog.Erro(vRemetente, "A nova versão do Veltra NFC-e não respondeu em " + Segundos(vAmbiente.LimiteRespostaEmissor) +
                            " segundos; " +
                            (restaurado ? "a versão anterior foi restaurada de VERSOES_OLD"
                                        : "não foi possível restaurar a versão anterior de VERSOES_OLD") +
                            " e esta versão não será instalada novamente.");
}

void TCicloAtualizacao::AtualizaVersaoMonitor() {
  const std::string monitor = platform::Utf8FromPath(vAmbiente.ExecutavelMonitor);
  if (!vAmbiente.Atualizacao->AtualizaVersaoLocalBaixada(monitor, CaminhoVersoes())) return;
  vLog.Debug(vRemetente, "Versão do monitor atualizada. Reiniciando sistema.");
  std::error_code erro;
  std::filesystem::remove(vAmbiente.ExecutavelMonitor.parent_path() / kSinalNovaCopia, erro);
  const platform::StartResult iniciado = vAmbiente.IniciaProgramaComArgumentos(monitor, {kArgumentoAtualizacao});
  // Ending without a new copy running would leave the machine without a monitor.
  if (!iniciado.started) {
    RestauraMonitor("não pôde ser iniciada: " + iniciado.error);
    return;
  }
  if (!NovaCopiaRespondeu()) {
    RestauraMonitor("não respondeu em " + Segundos(vAmbiente.LimiteRespostaMonitor) + " segundos");
    return;
  }
  vGuarda.MarcaEncerramento(true);
  vPainel.EncerraOriel();
}

bool TCicloAtualizacao::NovaCopiaRespondeu() {
  const std::filesystem::path sinal = vAmbiente.ExecutavelMonitor.parent_path() / kSinalNovaCopia;
  const TDateTime inicio = vRelogio.Now();
  for (;;) {
    std::error_code erro;
    if (std::filesystem::exists(sinal, erro)) {
      std::filesystem::remove(sinal, erro);
      return true;
    }
    if (vGuarda.Encerrando() || MilliSecondsBetween(vRelogio.Now(), inicio) >= vAmbiente.LimiteRespostaMonitor.count())
      return false;
    vRelogio.Sleep(kPausaNovaCopia);
  }
}

void TCicloAtualizacao::RestauraMonitor(const std::string& pMotivo) {
  const bool restaurado =
      vAmbiente.Restauracao->RestauraVersaoAnterior(platform::Utf8FromPath(vAmbiente.ExecutavelMonitor));
  vAmbiente.Restauracao->RecusaVersaoInstalada(kComplementoMonitor);
  vLog.Erro(vRemetente, "A nova versão do monitor " + pMotivo + "; " +
                            (restaurado ? "a versão anterior foi restaurada de VERSOES_OLD"
                                        : "não foi possível restaurar a versão anterior de VERSOES_OLD") +
                            ", esta versão não será instalada novamente e o monitor segue em execução.");
}
