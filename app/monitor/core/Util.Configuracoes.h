#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "platform/Platform.Ini.h"

// Oriel's own settings.
struct TConfiguracoes {
  std::string EnderecoAPI;  // base address of the issuer's API, used as typed
  bool GerarLog = false;    // daily log files are written
};

inline constexpr const char* kArquivoConfiguracoes = "Oriel.ini";
inline constexpr const char* kEnderecoAPIPadrao = "http://localhost:8080/nfceapi";

// "Oriel.ini" in Oriel's folder, section "CONFIG".
class TArquivoConfiguracoes {
 public:
  explicit TArquivoConfiguracoes(const std::filesystem::path& pPastaAplicacao);

  bool Existe() const;
  // Why an existing file cannot be used (unreadable, not text, no "CONFIG" section); none when it
  // can. Reading it anyway gives what could be read, or the defaults.
  std::optional<std::string> Problema() const;
  // A missing address gives the default one; "GERARLOG" counts only when it is exactly "1".
  TConfiguracoes Le() const;
  // Writes both keys ("GERARLOG" as "1" or "0"), creating the file; throws when it cannot write.
  void Grava(const TConfiguracoes& pConfiguracoes);

 private:
  platform::IniFile vIni;
};
