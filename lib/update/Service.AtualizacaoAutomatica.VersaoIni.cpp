// The version record in an INI file, [SISTEMA] VERSAO. No flow of the monitor calls these.
#include "foundation/Util.Funcoes.Arquivos.h"
#include "foundation/Util.GlobalVAR.h"
#include "foundation/Util.LogArquivo.h"
#include "platform/Platform.Ini.h"
#include "platform/Platform.Paths.h"
#include "update/Service.AtualizacaoAutomatica.h"

namespace {

constexpr const char* kSecaoVersao = "SISTEMA";
constexpr const char* kChaveVersao = "VERSAO";

}  // namespace

// A failed write is only an alert, so a caller such as ValidaVersaoSistemaINI carries on. An empty
// path does nothing.
void TAtualizacaoAutomaticaService::AtualizaVersaoSistemaINI(const std::string& pINI) {
  if (pINI.empty()) return;
  try {
    platform::IniFile(platform::PathFromUtf8(pINI)).WriteString(kSecaoVersao, kChaveVersao, VersaoSistema);
  } catch (const std::exception& erro) {
    vLog.Alerta(this, "Não foi possível gravar a versão do sistema em " + pINI + ": " + erro.what());
  }
}

// True when the running version is equal to or above the recorded one; an empty path gives false.
bool TAtualizacaoAutomaticaService::ValidaVersaoSistemaINI(const std::string& pINI) {
  if (pINI.empty()) return false;
  std::string registrada = platform::IniFile(platform::PathFromUtf8(pINI)).ReadString(kSecaoVersao, kChaveVersao, "");
  if (registrada.empty()) {
    AtualizaVersaoSistemaINI(pINI);
    // Uses the value in memory instead of reading the file again, so the first check compares
    // equal and passes even if the write failed.
    registrada = VersaoSistema;
  }
  const TFuncoesArquivos funcoes;
  return funcoes.VersaoEmNumero(VersaoSistema) >= funcoes.VersaoEmNumero(registrada);
}
