#pragma once

#include <httplib.h>

#include <optional>
#include <string>
#include <string_view>

#include "Fiscald.Contexto.h"

// Companies and users, kept in the records. Their secrets (CSC, password and its confirmation)
// are checked and then dropped: the issuer never stores them, and its answers carry them blank.

// POST "/api/cadastrarEmpresa": registers or replaces the company of that CNPJ.
void RotaCadastrarEmpresa(TContextoFiscald& ctx, const httplib::Request& req, httplib::Response& res);
// POST "/api/usuarios": registers a new user; 201 with the user as stored.
void RotaCadastrarUsuario(TContextoFiscald& ctx, const httplib::Request& req, httplib::Response& res);
// GET "/api/empresas/cnpj/<cnpj>": 200 with the company, 204 when none.
void RotaBuscaEmpresaPorCnpj(TContextoFiscald& ctx, const httplib::Request& req, httplib::Response& res);
// GET "/api/usuarios/login/<login>": 200 with the user, 204 when none.
void RotaBuscaUsuarioPorLogin(TContextoFiscald& ctx, const httplib::Request& req, httplib::Response& res);

// The last segment of the request target after `prefixo`, percent-decoded; none when the target
// does not hold that prefix or the rest is empty or has more than one segment.
std::optional<std::string> SegmentoFinal(const httplib::Request& req, std::string_view prefixo);
