#pragma once

#include <httplib.h>

#include <filesystem>
#include <optional>
#include <string>

#include "Versoesd.Assinatura.h"
#include "Versoesd.Publicacoes.h"
#include "foundation/Util.LogArquivo.h"

constexpr const char* kPastaDocumentos = "documentos";

// The file under the documents folder that a request path "/documentos/<descricao>/<nome>" names,
// relative to that folder; none for a path outside it (an empty, "." or ".." segment, a backslash).
std::optional<std::filesystem::path> DocumentoDoCaminho(const std::string& caminho);

// Serves GET "/documentos/..." from `pastaDocumentos`, each file streamed with its length; 404
// for anything else. "<nome>.sig" beside a published "<descricao>/<nome>", unless such a file is
// there, is the signature of that package for its published version.
void ConfiguraDownloads(httplib::Server& servidor, std::filesystem::path pastaDocumentos,
                        TArquivoPublicacoes& publicacoes, const TAssinadorPacotes& assinador, TLogArquivo& log);
