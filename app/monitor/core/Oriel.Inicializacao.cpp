#include "Oriel.Inicializacao.h"

#include <system_error>

#include "Controller.CicloAtualizacao.h"
#include "foundation/Util.GlobalVAR.h"
#include "platform/Platform.Files.h"
#include "foundation/Util.LogArquivo.h"
#include "platform/Platform.Paths.h"

namespace {

bool IniciadaPelaAtualizacao(const std::vector<std::string>& pArgumentos) {
  return !pArgumentos.empty() && pArgumentos.front() == kArgumentoAtualizacao;
}

// A copy started by the self-update runs beside the ending one, so it skips the count.
bool OutraCopiaEmExecucao(const std::vector<std::string>& pArgumentos, const TAmbienteInicializacao& pAmbiente) {
  if (IniciadaPelaAtualizacao(pArgumentos)) return false;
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

// Tells the copy that installed this one that it came up; without it that copy puts itself back.
void AvisaQueEstaNoAr(const std::filesystem::path& pPastaOriel, TLogArquivo& pLog) {
  try {
    platform::ReplaceFileContent(pPastaOriel / kSinalNovaCopia, kVersaoOriel,
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  } catch (const std::exception& e) {
    pLog.Erro(nullptr,
              std::string("Não foi possível avisar que a nova versão do monitor está no ar. Motivo: ") + e.what());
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
  if (IniciadaPelaAtualizacao(pArgumentos)) AvisaQueEstaNoAr(pAmbiente.ExecutavelOriel.parent_path(), *pAmbiente.Log);
  return true;
}
