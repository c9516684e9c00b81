#pragma once

#include <string>

// What `fiscald.exe --help` prints: options, files, endpoints and a token request with curl.
std::string TextoAjuda();
