#pragma once

#include <httplib.h>

#include "Fiscald.Contexto.h"

// The OAuth 2 endpoints. All three require the client's basic authentication.

// "/oauth/token": password grant from the form fields client, username, password, grant_type.
void RotaToken(TContextoFiscald& ctx, const httplib::Request& req, httplib::Response& res);

// "/oauth/validToken": JSON body with the token; answers 200 with the bare JSON true or false.
void RotaValidToken(TContextoFiscald& ctx, const httplib::Request& req, httplib::Response& res);

// "/oauth/logoff": JSON body with the token; revokes it. A token that is unknown or already
// expired answers 200 as well (RFC 7009): afterwards it is unusable, which is what was asked.
void RotaLogoff(TContextoFiscald& ctx, const httplib::Request& req, httplib::Response& res);
