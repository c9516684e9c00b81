/*
 * Decides at start-up whether this copy goes on and prepares the ground for it. InicializaOriel
 * counts the running copies first, so a refused copy returns before it touches the restart marker
 * or the two globals. AvisaSePastaAlteravel is a separate check that only logs: it looks at the
 * folder and at the executables directly in it, and stops nothing.
 */
#include "Oriel.Inicializacao.h"

#include <optional>
#include <system_error>

#include "Oriel.ModoServico.h"
#include "foundation/Util.AlteravelPorOutros.h"
#include "foundation/Util.GlobalVAR.h"
#include "foundation/Util.LogArquivo.h"
#include "platform/Platform.Owners.h"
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
  // This copy is expected in the count as well, so 1 means it is alone and 2 means there is
  // another.
  return pAmbiente.ContaProcessos(platform::Utf8FromPath(pAmbiente.ExecutavelOriel.filename())) > 1;
}

// A marker that cannot be removed does not hold up the start: the failure is logged and the caller
// goes on. The exists call has no error code and may throw, which is why the catch is needed.
void RemoveMarcadorReinicio(const std::filesystem::path& pPastaOriel, TLogArquivo& pLog) {
  try {
    const std::filesystem::path marcador = pPastaOriel / kMarcadorReinicioEmissor;
    if (!std::filesystem::exists(marcador)) return;
    pLog.Debug(nullptr, "Deletando o force_restart_fiscald.");
    std::error_code erro;
    // With an error code, remove returns false both when it fails and when the marker vanished
    // after the test above; either way the line is logged.
    if (!std::filesystem::remove(marcador, erro))
      pLog.Debug(nullptr, "Não foi possível deletar o force_restart_fiscald.");
  } catch (const std::exception& e) {
    pLog.Erro(nullptr, std::string("Não foi possível deletar o force_restart_fiscald. Motivo: ") + e.what());
  }
}

// The status follows links, so a link to a program counts as one. Any single execute bit is
// enough, and a name ending in ".exe", in lower case, counts even without one.
bool Executavel(const std::filesystem::directory_entry& pEntrada) {
  using std::filesystem::perms;
  std::error_code erro;
  const std::filesystem::file_status estado = pEntrada.status(erro);
  if (erro || !std::filesystem::is_regular_file(estado)) return false;
  return (estado.permissions() & (perms::owner_exec | perms::group_exec | perms::others_exec)) != perms::none ||
         pEntrada.path().extension() == ".exe";
}

// "a pasta P pode ser alterada por Q" when others than its owner may change it.
std::optional<std::string> AlteravelPorOutros(const std::filesystem::path& pCaminho, bool pPasta) {
  const std::optional<platform::FileControl> controle = platform::ControlOf(pCaminho);
  // A path whose control cannot be read adds nothing to the warning, just like one that nobody
  // else may change.
  if (!controle) return std::nullopt;
  const std::string outros = OutrosQueAlteram(*controle);
  if (outros.empty()) return std::nullopt;
  return PodeSerAlterado(pCaminho, pPasta, outros);
}

}  // namespace

void AvisaSePastaAlteravel(const std::filesystem::path& pPasta, TLogArquivo& pLog) {
  std::vector<std::string> alteraveis;
  if (const auto pasta = AlteravelPorOutros(pPasta, true)) alteraveis.push_back(*pasta);
  std::error_code erro;
  // With the error code, a folder that cannot be opened gives an empty loop instead of an
  // exception. Subfolders are not entered.
  for (const auto& entrada : std::filesystem::directory_iterator(pPasta, erro))
    if (Executavel(entrada))
      if (const auto executavel = AlteravelPorOutros(entrada.path(), false)) alteraveis.push_back(*executavel);
  if (alteraveis.empty()) return;
  std::string texto = "Outros usuários podem trocar o que roda desta pasta: ";
  // The separator goes before each item but the first, so two findings read "a; b" on one log
  // line.
  for (std::size_t i = 0; i < alteraveis.size(); ++i) texto += (i ? "; " : "") + alteraveis[i];
  pLog.Alerta(nullptr, texto + ".");
}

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
