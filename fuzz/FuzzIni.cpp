// One INI file's text, read and then changed through the profile operations. A write that cannot
// be done raises; anything else (a crash, a sanitizer report, a hang) is a fault.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "platform/Platform.Ini.h"
#include "platform/Platform.Paths.h"

namespace {

const std::filesystem::path& Arquivo() {
  static const auto arquivo = std::filesystem::temp_directory_path() /
                              platform::PathFromUtf8("oriel-fuzz-ini-" + std::to_string(getpid()) + ".ini");
  return arquivo;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  {
    std::ofstream out(Arquivo(), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  platform::IniFile ini(Arquivo());
  // Names taken from the text itself, so that the fuzzer reaches sections and keys that exist.
  const std::string texto(reinterpret_cast<const char*>(data), size);
  const auto corte = texto.find('\n');
  const std::string secao = texto.substr(0, std::min<std::size_t>(corte, 12));
  const std::string chave = corte == std::string::npos ? "CHAVE" : texto.substr(corte + 1, 12);
  (void)ini.ReadString(secao, chave, "padrao");
  (void)ini.SectionExists(secao);
  (void)ini.ValueExists(secao, chave);
  try {
    ini.WriteString(secao, chave, "valor");
    (void)ini.ReadString(secao, chave, "");
    ini.DeleteKey(secao, chave);
  } catch (const std::exception&) {}
  return 0;
}
