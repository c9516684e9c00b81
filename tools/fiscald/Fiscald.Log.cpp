/*
 * Formats each event as one line and appends it to the log file. Trouble with the folder or the
 * file is reported on standard error instead of being thrown, so the caller carries on.
 */
#include "Fiscald.Log.h"

#include <iostream>

#include "platform/Platform.Files.h"
#include "platform/Platform.Paths.h"

namespace {
constexpr std::size_t kLarguraNivel = 6;  // "ALERTA", the longest level name
}  // namespace

TLogFiscald::TLogFiscald(const std::filesystem::path& pasta, const Clock& relogio)
    : vArquivo(pasta / kPastaLogFiscald / kArquivoLogFiscald), vRelogio(relogio) {
  std::error_code erro;
  std::filesystem::create_directories(vArquivo.parent_path(), erro);
  if (erro)
    std::cerr << "fiscald: não foi possível criar a pasta " << vArquivo.parent_path() << ": " << erro.message() << '\n';
}

void TLogFiscald::Escreve(std::string_view nivel, std::string_view texto) {
  std::string nivelAlinhado(nivel);
  // Pads to a common width so that the texts line up: "INFO" gets two spaces. A longer level name
  // would be cut to six characters.
  nivelAlinhado.resize(kLarguraNivel, ' ');
  const std::string linha =
      FormatDateTime("yyyy-mm-dd hh:nn:ss.zzz", vRelogio.Now()) + " " + nivelAlinhado + " " + std::string(texto) + "\n";
  // Serialises the appends and the fallback output of threads sharing this object.
  std::lock_guard lock(vMutex);
  // Opened per line in append mode: the file may be moved or deleted by the operator meanwhile.
  const platform::AppendOutcome resultado = platform::AppendToFile(vArquivo, linha);
  // Both failure branches print the line itself, so the event still appears somewhere.
  if (resultado == platform::AppendOutcome::LinkRefused)
    std::cerr << "fiscald: " << platform::LinkRefusedMessage(vArquivo) << " " << linha;
  else if (resultado == platform::AppendOutcome::Failed)
    std::cerr << "fiscald: log indisponível (" << platform::Utf8FromPath(vArquivo) << "): " << linha;
}
