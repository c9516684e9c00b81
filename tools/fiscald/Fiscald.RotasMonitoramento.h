#pragma once

#include <httplib.h>

#include "Fiscald.Contexto.h"

// The operations about the issuer itself, under "/api". The router has already checked the
// bearer token; the answers come from the state file as it is now.

// "/api/statusAPI": on line.
void RotaStatusApi(TContextoFiscald& ctx, const httplib::Request& req, httplib::Response& res);
// "/api/consultarStatus": {"cnpj": ...} -> the envelope with that branch's status.
void RotaConsultarStatus(TContextoFiscald& ctx, const httplib::Request& req, httplib::Response& res);
// "/api/statusEmissaoEmpresas": every branch's emission status.
void RotaStatusEmissaoEmpresas(TContextoFiscald& ctx, const httplib::Request& req, httplib::Response& res);
// "/api/processosEmExecucao": whether the issuer is busy, and with what.
void RotaProcessosEmExecucao(TContextoFiscald& ctx, const httplib::Request& req, httplib::Response& res);
// "/api/informacoesSistema": version and preferred update time.
void RotaInformacoesSistema(TContextoFiscald& ctx, const httplib::Request& req, httplib::Response& res);
// "/api/consultarArmazenamentoDisco": free space of the issuer's folder, in GB.
void RotaConsultarArmazenamentoDisco(TContextoFiscald& ctx, const httplib::Request& req, httplib::Response& res);
// "/api/finalizarApi": answers 200, then the process ends.
void RotaFinalizarApi(TContextoFiscald& ctx, const httplib::Request& req, httplib::Response& res);
