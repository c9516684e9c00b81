#pragma once

#include <zip.h>

#include <ctime>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/Platform.Paths.h"

// One entry of an archive a test builds.
struct EntradaZip {
  std::string Nome;
  std::string Conteudo;
  std::time_t Modificacao = 0;  // 0: left to libzip
  bool LinkSimbolico = false;   // recorded as a Unix symbolic link whose target is the content
  bool Armazenada = false;      // stored without compression, so its bytes can be found in the archive
};

// Writes a ZIP archive with these entries, in order, names exactly as given.
inline void CriaZip(const std::filesystem::path& arquivo, const std::vector<EntradaZip>& entradas) {
  int erro = 0;
  zip_t* zip = zip_open(platform::Utf8FromPath(arquivo).c_str(), ZIP_CREATE | ZIP_TRUNCATE, &erro);
  if (!zip) throw std::runtime_error("zip de teste não criado");
  for (const EntradaZip& entrada : entradas) {
    zip_source_t* fonte = zip_source_buffer(zip, entrada.Conteudo.data(), entrada.Conteudo.size(), 0);
    const zip_int64_t indice = zip_file_add(zip, entrada.Nome.c_str(), fonte, ZIP_FL_ENC_RAW);
    if (indice < 0) {
      zip_source_free(fonte);
      zip_discard(zip);
      throw std::runtime_error("entrada de teste recusada pela libzip: " + entrada.Nome);
    }
    if (entrada.Armazenada) zip_set_file_compression(zip, static_cast<zip_uint64_t>(indice), ZIP_CM_STORE, 0);
    if (entrada.Modificacao != 0) zip_file_set_mtime(zip, static_cast<zip_uint64_t>(indice), entrada.Modificacao, 0);
    if (entrada.LinkSimbolico)
      zip_file_set_external_attributes(zip, static_cast<zip_uint64_t>(indice), 0, ZIP_OPSYS_UNIX, 0120777u << 16);
  }
  if (zip_close(zip) != 0) {
    zip_discard(zip);
    throw std::runtime_error("zip de teste não gravado");
  }
}

// A fixed moment (10 March 2026, 12:00:00 UTC), an even number of seconds as DOS times keep.
constexpr std::time_t kMomentoDoPacote = 1773144000;
