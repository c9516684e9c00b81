#include "Oriel.Inicializacao.h"

#include <system_error>

#include "Oriel.ModoServico.h"
#include "foundation/Util.GlobalVAR.h"
#include "foundation/Util.LogArquivo.h"
#include "platform/Platform.Paths.h"

bool IniciadaPelaAtualizacao(const std::vector<std::string>& pArgumentos) {
  return !pArgumentos.empty() && pArgumentos.front() == kArgumentoAtualizacao;
}

bool PedeCicloUnico(const std::vector<std::string>& pArgumentos) {
  return !pArgumentos.empty() && pArgumentos.front() == kArgumentoCicloUnico;
}

namespace {

// A copy started by the self-update runs beside the ending one, and the update run of the service
// beside the operators' copies, so they skip the count.
bool OutraCopiaEmExecucao(const std::vector<std::string>& pArgumentos, const TAmbienteInicializacao& pAmbiente) {
  if (IniciadaPelaAtualizacao(pArgumentos) || PedeCicloUnico(pArgumentos)) return false;
  return pAmbiente.ContaProcessos(platform::Utf8FromPath(pAmbiente.ExecutavelOriel.filename())) > 1;
}

void RemoveMarcadorReinicio(const std::filesystem::path& pPastaOriel, TLogArquivo& pLog) {
  try {
    const std::filesystem::path marcador = pPastaOriel / kMarcadorReinicioEmissor;
    if (!std::filesystem::exists(marcador)) return;
    pLog.Debug(nullptr, "Deletando o force_restart_fiscald.");
    std::error_code erro;
    if (!std::filesystem::remove(marcador, erro))
      pLog.Debug(nullptr, "Não foi possível deletar o force_restart_fiscald.");
  } catch (const std::exception& e) {
    pLog.Erro(nullptr, std::string("Não foi possível deletar o force_restart_fiscald. Motivo: ") + e.what());
  }
}

}  // namespace

bool InicializaOriel(const std::vector<std::string>& pArgumentos, const TAmbienteInicializacao& pAmbiente) {
  if (OutraCopiaEmExecucao(pArgumentos, pAmbiente)) {
    pAmbiente.Log->Debug(nullptr, "O aplicativo já está em execução.");
    return false;
  }
  RemoveMarcadorReinicio(pAmbiente.ExecutavelOriel.parent_path(), *pAmbiente.Log);
  VersaoSistema = kVersaoOriel;
  ModuloSistema = kModuloOriel;
  return true;
}
