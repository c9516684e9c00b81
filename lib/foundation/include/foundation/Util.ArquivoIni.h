#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/Platform.Ini.h"

// Why an existing INI file cannot be used: it cannot be read, its content is not text, or it
// lacks the section the program needs (an empty name: none needed); none when it can be used. The
// text names no value of the file (it may hold secrets).
std::optional<std::string> ProblemaDoArquivoIni(const platform::IniFile& pArquivo, std::string_view pSecao = {});
