#pragma once

#include <string>
#include <string_view>

// The JSON text with the values of secret keys (tokens, passwords, client secret, CSC) masked,
// at any depth, for log lines; a text without secrets, or not JSON, is returned as it stands.
std::string OcultaSegredosJson(std::string_view texto);
