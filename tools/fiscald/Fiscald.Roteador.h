#pragma once

#include <httplib.h>
#include <string>

#include "Fiscald.Contexto.h"

// Serves every route under `caminhoBase` ("" for the root): POST (GET for the two look-ups), a valid bearer token for
// the "/api" operations (otherwise 401 {"error":"invalid_token"}), a JSON error object for every
// failed request, and one log line per request (method, path, status: never headers or bodies).
void ConfiguraRotas(httplib::Server& servidor, TContextoFiscald& ctx, const std::string& caminhoBase);
