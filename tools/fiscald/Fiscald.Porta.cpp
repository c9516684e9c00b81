#include "Fiscald.Porta.h"

#include <string>

#include "platform/Platform.Files.h"
#include "platform/Platform.Paths.h"

namespace {

// Anyone may read which port the stand-in took; only it writes the file.
constexpr auto kPermissoesArquivoPublico = std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                                           std::filesystem::perms::group_read | std::filesystem::perms::others_read;

}  // namespace

TArquivoPorta::TArquivoPorta(std::filesystem::path arquivo, int porta, TLogFiscald& log)
    : vArquivo(std::move(arquivo)), vLog(log) {
  // Replaced at once, so a reader never sees a half-written number.
  try {
    platform::ReplaceFileContent(vArquivo, std::to_string(porta) + "\n", kPermissoesArquivoPublico);
  } catch (const std::exception& e) {
    vLog.Erro(e.what());
  }
}

TArquivoPorta::~TArquivoPorta() {
  std::error_code erro;
  std::filesystem::remove(vArquivo, erro);
  if (erro) vLog.Alerta("Não foi possível apagar " + platform::Utf8FromPath(vArquivo) + ": " + erro.message());
}
