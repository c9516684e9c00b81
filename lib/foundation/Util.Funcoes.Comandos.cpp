#include "foundation/Util.Funcoes.Comandos.h"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <optional>

#include "foundation/Util.Utf8.h"
#include "platform/Platform.Commands.h"
#include "platform/Platform.ProcessControl.h"

namespace {

constexpr std::size_t kTamanhoBloco = 4096;
constexpr int kEsperaSaidaMs = 100;

}  // namespace

TFuncoesComandos::TFuncoesComandos(Clock& pRelogio) : vRelogio(pRelogio) {}

bool TFuncoesComandos::Inicia(const std::string& pComando, std::optional<platform::OutputPipe>* pTubo,
                              TProcessInformation& pInfo) {
  std::lock_guard trava(vMutex);
  if (vBloqueiaNovosProcessos_ExecComando) return false;
  platform::SpawnOptions opcoes;
  opcoes.output = platform::ChildOutput::Discard;
  if (pTubo) {
    if (!pTubo->emplace().Valid()) return false;
    opcoes.output = platform::ChildOutput::ToDescriptor;
    opcoes.descriptor = (*pTubo)->WriteDescriptor();
  }
  const platform::SpawnResult filho = platform::SpawnCommandLine(pComando, opcoes);
  if (filho.pid <= 0) return false;
  pInfo = {filho.pid, filho.pid};
  vInfoProcessos_ExecComando.push_back({platform::ProcessExecutablePath(filho.pid), pInfo});
  return true;
}

int TFuncoesComandos::AguardaEColhe(const TProcessInformation& pInfo) {
  platform::ChildEnded(pInfo.ProcessId, true);
  {
    std::lock_guard trava(vMutex);
    std::erase_if(vInfoProcessos_ExecComando, [&](const TInfoProcesso_ExecComando& registro) {
      return registro.ProcessInfo.ProcessId == pInfo.ProcessId;
    });
  }
  return platform::ReapChild(pInfo.ProcessId);
}

void TFuncoesComandos::Encerra(const TProcessInformation& pInfo) {
  {
    std::lock_guard trava(vMutex);
    platform::KillChildGroup(pInfo.ProcessId);
  }
  AguardaEColhe(pInfo);
}

bool TFuncoesComandos::ExecComando(const std::string& pComando) {
  TProcessInformation info;
  if (!Inicia(pComando, nullptr, info)) return false;
  return AguardaEColhe(info) == 0;
}

bool TFuncoesComandos::ExecComandoECapturaSaida(const std::string& pComando,
                                                const TCallBackSaida_ExecComando& pCallBackSaida_ExecComando,
                                                const std::string& pCaminhoArquivoSaida_ExecComando) {
  std::optional<platform::OutputPipe> tubo;
  TProcessInformation info;
  if (!Inicia(pComando, &tubo, info)) return false;
  tubo->CloseWriteEnd();
  // Made only once the command runs, so a refused or failed start leaves an existing file as it was.
  std::ofstream arquivo;
  if (!Trim(pCaminhoArquivoSaida_ExecComando).empty()) {
    arquivo.open(pCaminhoArquivoSaida_ExecComando, std::ios::binary | std::ios::trunc);
    if (!arquivo) {
      // Its output would be lost: the command is ended rather than left running unseen.
      Encerra(info);
      return false;
    }
  }

  const auto entrega = [&](const std::string& bloco) {
    if (pCallBackSaida_ExecComando) pCallBackSaida_ExecComando(bloco);
    if (arquivo.is_open()) arquivo.write(bloco.data(), static_cast<std::streamsize>(bloco.size())).flush();
  };
  // Read as the output comes; once the command ended, what is still waiting is read without
  // waiting, so a descendant that keeps the pipe open cannot hold us.
  try {
    bool fechado = false, terminou = false;
    while (!terminou) {
      terminou = platform::ChildEnded(info.ProcessId, fechado);
      int espera = terminou ? 0 : kEsperaSaidaMs;
      while (!fechado) {
        const std::string bloco = tubo->Read(kTamanhoBloco, espera, fechado);
        if (bloco.empty()) break;
        entrega(bloco);
        espera = 0;
      }
    }
  } catch (...) {
    // A callback that fails ends the command it was reading.
    Encerra(info);
    throw;
  }
  return AguardaEColhe(info) == 0;
}

void TFuncoesComandos::FinalizarProcessos_ExecComando(int pSegundosBloqueioNovosProcessos_ExecComando) {
  const bool bloqueia = pSegundosBloqueioNovosProcessos_ExecComando >= 0;
  if (bloqueia) {
    std::lock_guard trava(vMutex);
    vBloqueiaNovosProcessos_ExecComando = true;
  }
  try {
    for (;;) {
      bool esvaziou;
      {
        std::lock_guard trava(vMutex);
        if (vInfoProcessos_ExecComando.empty()) break;
        // Signalled under the lock: the command's own thread collects it only after removing its
        // record under the same lock, so the id still belongs to our child here.
        platform::KillChildGroup(vInfoProcessos_ExecComando.front().ProcessInfo.ProcessId);
        vInfoProcessos_ExecComando.erase(vInfoProcessos_ExecComando.begin());
        esvaziou = vInfoProcessos_ExecComando.empty();
      }
      if (esvaziou) vRelogio.Sleep(std::chrono::seconds(1));
    }
  } catch (...) {
    if (bloqueia) Desbloqueia(pSegundosBloqueioNovosProcessos_ExecComando);
    throw;
  }
  if (bloqueia) Desbloqueia(pSegundosBloqueioNovosProcessos_ExecComando);
}

void TFuncoesComandos::Desbloqueia(int pSegundos) {
  vRelogio.Sleep(std::chrono::seconds(pSegundos));
  std::lock_guard trava(vMutex);
  vBloqueiaNovosProcessos_ExecComando = false;
}

std::vector<TInfoProcesso_ExecComando> TFuncoesComandos::ProcessosRegistrados_ExecComando() const {
  std::lock_guard trava(vMutex);
  return vInfoProcessos_ExecComando;
}
