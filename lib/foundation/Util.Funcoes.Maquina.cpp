/*
 * Reports facts about the host, mostly by forwarding to the platform layer, and adds fallbacks,
 * unit conversion and error handling. Failures surface in two ways: memory figures and processor
 * usage raise an Exception, whereas the processor model and the operating system name come back as
 * a message in place of the value.
 */
#include "foundation/Util.Funcoes.Maquina.h"

#include <chrono>
#include <cstdlib>
#include <exception>
#include <thread>

#include "foundation/Util.Exception.h"
#include "platform/Platform.Desktop.h"
#include "platform/Platform.Machine.h"

namespace {

constexpr std::uint64_t kMegabyte = 1048576;
// Long enough for the kernel's tick counters to move, short enough to answer at once.
constexpr auto kIntervaloAmostrasCPU = std::chrono::milliseconds(250);

std::string Ambiente(const char* pNome) {
  // An unset variable yields a null pointer, which must not reach the std::string constructor.
  const char* valor = std::getenv(pNome);
  return valor ? valor : "";
}

platform::MemoryStatus Memoria(const char* pMensagemFalha) {
  const auto memoria = platform::ReadMemoryStatus();
  // A total of zero counts as a failed reading, and the caller supplies the message.
  if (!memoria || memoria->totalBytes == 0) throw Exception(pMensagemFalha);
  return *memoria;
}

}  // namespace

std::string TFuncoesMaquina::RetornaNomeMaquina() const {
  // The environment wins over the system's host name here, unlike in NomeComputador.
  const std::string nome = Ambiente("HOSTNAME");
  return nome.empty() ? platform::HostName() : nome;
}

std::string TFuncoesMaquina::NomeComputador() const { return platform::HostName(); }

// Empty when the variable is not set; the method below asks the platform for the effective user
// instead.
std::string TFuncoesMaquina::RetornaNomeUsuarioMaquina() const { return Ambiente("USER"); }

std::string TFuncoesMaquina::UsuarioLogadoWindows() const { return platform::EffectiveUserName(); }

std::string TFuncoesMaquina::RetornaIPLocalMaquina() const { return platform::HostAddress(); }

int TFuncoesMaquina::RetornaTotalMemoriaRAMEmMegabytes() const {
  return static_cast<int>(Memoria("Falha ao obter a informação sobre a memória total.").totalBytes / kMegabyte);
}

int TFuncoesMaquina::RetornaUsoMemoriaRAMEmMegabytes() const {
  const auto memoria = Memoria("Falha ao obter a informação sobre a memória usada.");
  // Both figures are rounded down to whole megabytes before subtracting, so 8191.9 total and
  // 4096.5 available give 4095.
  return static_cast<int>(memoria.totalBytes / kMegabyte) - static_cast<int>(memoria.availableBytes / kMegabyte);
}

std::string TFuncoesMaquina::RetornaModeloCPU() const {
  try {
    return platform::CpuModelName();
  } catch (const std::exception&) {
    return "Erro ao obter informações da CPU";
  }
}

std::string TFuncoesMaquina::RetornaSistemaOperacionalMaquina() const {
  try {
    const std::string nome = platform::OperatingSystemName();
    return nome.empty() ? "Não foi possível obter o nome do sistema operacional" : nome;
  } catch (const std::exception& e) {
    return std::string("Erro: ") + e.what();
  }
}

int TFuncoesMaquina::RetornaPorcetagemUsoCPU() const {
  try {
    // Usage comes from the difference between two readings, so the call blocks its thread for the
    // interval between them.
    const platform::CpuTimes antes = platform::ReadCpuTimes();
    std::this_thread::sleep_for(kIntervaloAmostrasCPU);
    return platform::CpuUsagePercent(antes, platform::ReadCpuTimes());
  } catch (const std::exception& e) {
    throw Exception(std::string("Erro: ") + e.what());
  }
}

void TFuncoesMaquina::LigaDesligaCapsLock(bool pLigar) const { platform::SetCapsLock(pLigar); }

std::string TFuncoesMaquina::SerialNumHd() const {
  // The volume serial is the fallback when the disk reports none.
  const std::string serial = SerialSmart();
  return serial.empty() ? SerialVolume() : serial;
}

std::string TFuncoesMaquina::SerialSmart() const { return platform::FirstDiskSerial(); }

std::string TFuncoesMaquina::SerialVolume() const { return platform::VolumeSerial(); }

std::string TFuncoesMaquina::PathSystem() const { return platform::SystemLibraryFolder(); }
