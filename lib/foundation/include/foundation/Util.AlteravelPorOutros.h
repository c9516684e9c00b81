#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "platform/Platform.CheckedProgram.h"
#include "platform/Platform.Owners.h"

// Who else may change a file or folder, in the words of the logs.

// Who besides its owner may change it: "qualquer usuário", "usuários do seu grupo"; empty when nobody.
std::string OutrosQueAlteram(const platform::FileControl& pControle);

// Who besides the administrator may change it: those above, else its owner ("seu dono, veltra");
// empty when only the administrator may.
std::string QuemAlemDoAdministradorAltera(const platform::FileControl& pControle);

// "a pasta P pode ser alterada por Q", or for a file "o executável P pode ser alterado por Q".
std::string PodeSerAlterado(const std::filesystem::path& pCaminho, bool pPasta, const std::string& pQuem);

// Who besides the administrator may change the program, its folder or a folder above it, as
// PodeSerAlterado says it; empty when only the administrator may.
std::optional<std::string> AlteravelAlemDoAdministrador(const platform::CheckedProgram& pPrograma);
