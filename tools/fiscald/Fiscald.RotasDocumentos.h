#pragma once

#include <httplib.h>

#include "Fiscald.Contexto.h"

// The document operations, under "/api". Documents are kept in the records: a sent one can be
// looked up, cancelled, listed while in contingency, re-keyed, deleted with its number voided
// and resent. A document counts as issued in contingency when its branch is in contingency in
// the state file, or when it says so itself (emission type "9"). Bodies that do not fit the
// contract get 400; a request that fits but cannot be done gets 200 with "sucesso" false and
// the reason, as the issuer's envelope carries it.

void RotaEnviarNFCe(TContextoFiscald& ctx, const httplib::Request& req, httplib::Response& res);
void RotaCancelarNFCe(TContextoFiscald& ctx, const httplib::Request& req, httplib::Response& res);
// By access key or by number and series.
void RotaConsultarNFCe(TContextoFiscald& ctx, const httplib::Request& req, httplib::Response& res);
void RotaConsultarNotasContingencia(TContextoFiscald& ctx, const httplib::Request& req, httplib::Response& res);
void RotaAlterarNotaRejeitada(TContextoFiscald& ctx, const httplib::Request& req, httplib::Response& res);
void RotaExcluirNotaRejeitada(TContextoFiscald& ctx, const httplib::Request& req, httplib::Response& res);
void RotaReenviarEmailSMS(TContextoFiscald& ctx, const httplib::Request& req, httplib::Response& res);
