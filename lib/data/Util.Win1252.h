#pragma once

#include <string>
#include <string_view>

// The company database keeps its texts in WIN1252; the program's texts are UTF-8. Characters that
// WIN1252 cannot hold become "?" on the way in.
std::string Utf8ParaWin1252(std::string_view texto);
std::string Win1252ParaUtf8(std::string_view texto);
