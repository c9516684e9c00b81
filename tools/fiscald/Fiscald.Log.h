#pragma once

#include <filesystem>
#include <mutex>
#include <string_view>

#include "foundation/Util.Clock.h"

// The issuer's own log, "log/nfce-api.log" in its folder: one line per event,
// "yyyy-mm-dd hh:nn:ss.zzz LEVEL text". Each line is appended and flushed at once, so two copies
// of the program (one refused for a taken port) never overwrite each other. Callers pass texts
// that hold no secret: never a token, a password or the client secret.
class TLogFiscald {
 public:
  TLogFiscald(const std::filesystem::path& pasta, const Clock& relogio);

  void Info(std::string_view texto) { Escreve("INFO", texto); }
  void Alerta(std::string_view texto) { Escreve("ALERTA", texto); }
  void Erro(std::string_view texto) { Escreve("ERRO", texto); }

  const std::filesystem::path& Arquivo() const { return vArquivo; }

 private:
  void Escreve(std::string_view nivel, std::string_view texto);

  std::filesystem::path vArquivo;
  const Clock& vRelogio;
  std::mutex vMutex;
};

constexpr const char* kPastaLogFiscald = "log";
constexpr const char* kArquivoLogFiscald = "nfce-api.log";
