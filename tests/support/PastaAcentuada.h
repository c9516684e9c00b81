#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "TempDir.h"
#include "platform/Platform.Paths.h"

// A folder named as shops name theirs, with accents and blanks: on Windows a path turned into
// narrow text and back is read in the ANSI code page and names another folder.
inline constexpr const char* kNomeAcentuado = "Loja São João Ação";

class PastaAcentuada {
 public:
  PastaAcentuada() : vPasta(vBase / kNomeAcentuado) { std::filesystem::create_directories(vPasta); }

  const std::filesystem::path& path() const { return vPasta; }
  std::filesystem::path operator/(const std::string& nome) const { return vPasta / platform::PathFromUtf8(nome); }

  // Every regular file under the folder, as UTF-8 paths relative to it with "/" between the parts.
  std::vector<std::string> Arquivos() const {
    std::vector<std::string> arquivos;
    for (const auto& entrada : std::filesystem::recursive_directory_iterator(vPasta))
      if (entrada.is_regular_file())
        arquivos.push_back(platform::GenericUtf8FromPath(entrada.path().lexically_relative(vPasta)));
    return arquivos;
  }

 private:
  TempDir vBase;
  std::filesystem::path vPasta;
};
