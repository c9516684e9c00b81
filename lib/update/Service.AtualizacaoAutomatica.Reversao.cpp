// Undoing an installation that did not come up: the previous executable put back from VERSOES_OLD,
// and the version remembered as refused so that later cycles leave it alone.
#include <filesystem>

#include "foundation/Util.LogArquivo.h"
#include "helpers/Util.Funcoes.h"
#include "platform/Platform.Ini.h"
#include "update/Service.AtualizacaoAutomatica.h"

namespace {

constexpr const char* kSecaoBaixadas = "BAIXADAS";
constexpr const char* kSecaoRecusadas = "RECUSADAS";

}  // namespace

// Rebuilt from the current local folder on each call, so the record moves along when
// SetCaminhoPastaLocal changes that folder.
std::string TAtualizacaoAutomaticaService::ArquivoRegistroVersoes() const {
  return PastaVersoesAntigas() + "Versoes.ini";
}

// Keeps one version per complement, the latest write replacing the earlier one.
// RecusaVersaoBaixada depends on this entry to know what to refuse. A std::exception here is
// logged and does not reach the caller.
void TAtualizacaoAutomaticaService::RegistraVersaoBaixada(const std::string& pComplemento, const std::string& pVersao) {
  try {
    std::filesystem::create_directories(PastaVersoesAntigas());
    platform::IniFile(ArquivoRegistroVersoes()).WriteString(kSecaoBaixadas, pComplemento, pVersao);
  } catch (const std::exception& e) {
    vLog.Erro(this, std::string("Não foi possível registrar a versão baixada. Motivo: ") + e.what());
  }
}

// A refusal also covers what is older: if the refused version converts to 120, then 119 and 120
// are refused and 121 is not. No entry for the complement means nothing is refused.
bool TAtualizacaoAutomaticaService::VersaoRecusada(const std::string& pComplemento, const std::string& pVersao) const {
  const platform::IniFile registro(ArquivoRegistroVersoes());
  if (!registro.ValueExists(kSecaoRecusadas, pComplemento)) return false;
  const std::string recusada = registro.ReadString(kSecaoRecusadas, pComplemento, "");
  const TFuncoes& funcoes = TFuncoes::get();
  return funcoes.VersaoEmNumero(pVersao) <= funcoes.VersaoEmNumero(recusada);
}

// Copies the BAIXADAS entry to RECUSADAS and returns that version. An empty result means that no
// download was recorded or that the record could not be read or written. The BAIXADAS entry is
// left as it was.
std::string TAtualizacaoAutomaticaService::RecusaVersaoBaixada(const std::string& pComplemento) {
  try {
    platform::IniFile registro(ArquivoRegistroVersoes());
    const std::string versao = registro.ReadString(kSecaoBaixadas, pComplemento, "");
    if (!versao.empty()) registro.WriteString(kSecaoRecusadas, pComplemento, versao);
    return versao;
  } catch (const std::exception& e) {
    vLog.Erro(this, std::string("Não foi possível registrar a versão recusada. Motivo: ") + e.what());
    return "";
  }
}

bool TAtualizacaoAutomaticaService::RestauraVersaoAnterior(const std::string& pCaminhoExeLocal) {
  const std::filesystem::path instalado(pCaminhoExeLocal);
  // The backup is looked up under the installed file's own name: "/opt/app/monitor" is restored
  // from "OLD-monitor" in VERSOES_OLD.
  const std::string backup = PastaVersoesAntigas() + "OLD-" + instalado.filename().string();
  std::error_code erro;
  // With the error_code overload, a missing or unreadable path gives false instead of throwing, so
  // both cases end in the logged refusal.
  if (!std::filesystem::is_regular_file(backup, erro)) {
    vLog.Erro(this, "Executável anterior não encontrado para restaurar: " + backup);
    return false;
  }
  vLog.Debug(this, "Restaurando o executável anterior de " + backup);
  // The backup stays in VERSOES_OLD: the copy goes in through a temporary name, never half written.
  if (CopiaNovoExecutavel(backup, pCaminhoExeLocal, backup, false)) return true;
  vLog.Erro(this, "Não foi possível restaurar o executável anterior de " + backup + " em " + pCaminhoExeLocal);
  return false;
}
