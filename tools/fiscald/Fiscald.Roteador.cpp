/*
 * Takes requests from the HTTP library and leads them to their handlers through one table.
 * Despacha finds the route, applies any faults the state file sets for it, and leaves method,
 * token and content type to Atende, which calls the handler last. Errors raised outside that path,
 * by the library or by an exception, are turned into the same kind of JSON answer. Requests run on
 * several worker threads that share one ctx, which must outlive the server.
 */
#include "Fiscald.Roteador.h"

#include <chrono>
#include <exception>
#include <string_view>

#include "Fiscald.Autenticacao.h"
#include "Fiscald.Respostas.h"
#include "Fiscald.RotasCadastros.h"
#include "Fiscald.RotasDocumentos.h"
#include "Fiscald.RotasMonitoramento.h"
#include "Fiscald.RotasToken.h"

namespace {

// 1,048,576 bytes. A larger body is refused by the library with 413, and CompletaErro then
// supplies the JSON.
constexpr std::size_t kCorpoMaximo = 1024 * 1024;
constexpr time_t kManterConexaoSegundos = 2;  // also bounds how long an idle client delays the end
// A client that stops sending in the middle of a request is dropped after this pause; local
// clients send a request whole.
constexpr time_t kEsperaLeituraSegundos = 2;
// Enough workers that a few slow or held clients leave plenty for everyone else.
constexpr std::size_t kTrabalhadores = 32;

// One row of the table. The defaults describe an exact path served by POST, so a row needs more
// than three values only when it departs from that.
struct TRota {
  std::string_view Caminho;
  bool ExigeToken;
  void (*Atende)(TContextoFiscald&, const httplib::Request&, httplib::Response&);
  std::string_view Metodo = "POST";
  bool ComSegmento = false;  // the path goes on with one more segment (a CNPJ, a login)
};

// The first match wins. "/api/usuarios" matches exactly and so does not capture
// "/api/usuarios/login/ana", which reaches its own row further down. A row with a segment keeps
// its final slash, so that the prefix ends at a segment boundary.
constexpr TRota kRotas[] = {
    {"/oauth/token", false, RotaToken},
    {"/oauth/validToken", false, RotaValidToken},
    {"/oauth/logoff", false, RotaLogoff},
    {"/api/statusAPI", true, RotaStatusApi},
    {"/api/consultarStatus", true, RotaConsultarStatus},
    {"/api/statusEmissaoEmpresas", true, RotaStatusEmissaoEmpresas},
    {"/api/processosEmExecucao", true, RotaProcessosEmExecucao},
    {"/api/informacoesSistema", true, RotaInformacoesSistema},
    {"/api/consultarArmazenamentoDisco", true, RotaConsultarArmazenamentoDisco},
    {"/api/finalizarApi", true, RotaFinalizarApi},
    {"/api/enviarNFCe", true, RotaEnviarNFCe},
    {"/api/cancelarNFCe", true, RotaCancelarNFCe},
    {"/api/consultarNFCe", true, RotaConsultarNFCe},
    {"/api/consultarNotasContingencia", true, RotaConsultarNotasContingencia},
    {"/api/alterarNotaRejeitada", true, RotaAlterarNotaRejeitada},
    {"/api/excluirNotaRejeitada", true, RotaExcluirNotaRejeitada},
    {"/api/reenviarEmailSMS", true, RotaReenviarEmailSMS},
    {"/api/cadastrarEmpresa", true, RotaCadastrarEmpresa},
    {"/api/usuarios", true, RotaCadastrarUsuario},
    {"/api/empresas/cnpj/", true, RotaBuscaEmpresaPorCnpj, "GET", true},
    {"/api/usuarios/login/", true, RotaBuscaUsuarioPorLogin, "GET", true},
};

// Removes the base and looks up the rest: with base "/fiscal", "/fiscal/oauth/token" is searched
// as "/oauth/token". The pointer refers to the constant table, so it stays valid, and null means
// an unknown path.
const TRota* ProcuraRota(std::string_view caminhoBase, std::string_view caminho) {
  if (caminho.substr(0, caminhoBase.size()) != caminhoBase) return nullptr;
  caminho.remove_prefix(caminhoBase.size());
  for (const TRota& rota : kRotas) {
    if (rota.Caminho == caminho) return &rota;
    // The text after the prefix is not examined here; the handler gets it from the untouched
    // req.path.
    if (rota.ComSegmento && caminho.size() > rota.Caminho.size() && caminho.starts_with(rota.Caminho)) return &rota;
  }
  return nullptr;
}

bool PortadorAutorizado(TContextoFiscald& ctx, const httplib::Request& req) {
  const auto token = LeTokenBearer(req.get_header_value("Authorization"));
  return token && ctx.Tokens.Valido(*token);
}

// The faults of the state file that precede the answer; false when they replace it.
bool AplicaFalhasAntes(TContextoFiscald& ctx, const TFalhas& falhas, httplib::Response& res) {
  // Holds this worker thread until the server stops, so such a request occupies one of the
  // kTrabalhadores places all that time.
  if (falhas.SemResposta) {
    ctx.Parada.EsperaParada();
    res.status = 503;
    return false;
  }
  // Espera gives false when the stop cuts the delay short. Otherwise control goes on: a delay of
  // 500 ms with no status set just makes the normal answer late, and with a status set the fault
  // answer comes after the wait.
  if (falhas.AtrasoMs > 0 && !ctx.Parada.Espera(std::chrono::milliseconds(falhas.AtrasoMs))) {
    res.status = 503;
    return false;
  }
  // The handler does not run in this case, so the request has no effect on the records. If Corpo
  // is empty and the status is an error, CompletaErro fills in the body.
  if (falhas.Status > 0) {
    res.status = falhas.Status;
    res.set_content(falhas.Corpo, "application/json;charset=UTF-8");
    return false;
  }
  return true;
}

void Atende(TContextoFiscald& ctx, const TRota& rota, const httplib::Request& req, httplib::Response& res) {
  // The method comes before the token, so a wrong method gets 405 even without credentials, with
  // the accepted one in Allow.
  if (req.method != rota.Metodo) {
    res.set_header("Allow", std::string(rota.Metodo));
    RespondeErro(res, 405, "method_not_allowed", "Use o método " + std::string(rota.Metodo) + ".");
    return;
  }
  if (rota.ExigeToken && !PortadorAutorizado(ctx, req)) {
    ctx.Log.Alerta(std::string(rota.Caminho) + ": token de acesso ausente, inválido ou vencido.");
    res.set_header("WWW-Authenticate", "Bearer error=\"invalid_token\"");
    RespondeErro(res, 401, "invalid_token");
    return;
  }
  // The look-ups by GET have no body to describe, and the "/oauth" handlers check their own
  // content type, since one takes a form and the others JSON.
  if (rota.ExigeToken && rota.Metodo == "POST" && !ExigeTipoDeConteudo(req, res, "application/json")) return;
  rota.Atende(ctx, req, res);
}

void Despacha(TContextoFiscald& ctx, const std::string& caminhoBase, const httplib::Request& req,
              httplib::Response& res) {
  const TRota* rota = ProcuraRota(caminhoBase, req.path);
  if (rota == nullptr) {
    RespondeErro(res, 404, "not_found", "Caminho desconhecido.");
    return;
  }
  // Copied once, so that the steps before and after the handler follow the same settings even if
  // the state file changes meanwhile.
  const TFalhas falhas = ctx.Estado.Atual().Falhas;
  const bool comFalhas = falhas.Aplica(rota->Caminho);
  // Faults come before the method and token checks, so a client without a valid token meets them
  // too.
  if (!comFalhas || AplicaFalhasAntes(ctx, falhas, res)) Atende(ctx, *rota, req, res);
  // Runs last because handlers write UTF-8: it converts whatever body is there, refusals and fault
  // bodies included, and replaces the content type to match.
  if (comFalhas && falhas.Iso88591 && !res.body.empty())
    res.set_content(Utf8ParaIso88591(res.body), "application/json;charset=ISO-8859-1");
}

// Errors that the HTTP layer answers by itself (malformed request, body too large) get a JSON body too.
httplib::Server::HandlerResponse CompletaErro(const httplib::Request&, httplib::Response& res) {
  // A body that is already there came from a handler or a fault and must be kept; Unhandled tells
  // the library to send it as it stands.
  if (!res.body.empty()) return httplib::Server::HandlerResponse::Unhandled;
  if (res.status == 413) {
    RespondeErro(res, res.status, "invalid_request", "Corpo da requisição grande demais.");
  } else if (res.status >= 500) {
    RespondeErro(res, res.status, "server_error");
  } else {
    RespondeErro(res, res.status, "invalid_request");
  }
  return httplib::Server::HandlerResponse::Handled;
}

}  // namespace

void ConfiguraRotas(httplib::Server& servidor, TContextoFiscald& ctx, const std::string& caminhoBase) {
  // The base path is copied because the lambda outlives this call, while ctx is held by reference.
  const auto despacha = [&ctx, caminhoBase](const httplib::Request& req, httplib::Response& res) {
    Despacha(ctx, caminhoBase, req, res);
  };
  // One pattern takes all paths for these methods, so unknown paths and wrong methods reach
  // Despacha and get its JSON 404 or 405.
  servidor.Get(".*", despacha);
  servidor.Post(".*", despacha);
  servidor.Put(".*", despacha);
  servidor.Patch(".*", despacha);
  servidor.Delete(".*", despacha);
  servidor.Options(".*", despacha);

  // The library takes ownership of the pool and deletes it when it stops listening.
  servidor.new_task_queue = [] { return new httplib::ThreadPool(kTrabalhadores); };
  servidor.set_payload_max_length(kCorpoMaximo);
  servidor.set_keep_alive_timeout(kManterConexaoSegundos);
  servidor.set_read_timeout(kEsperaLeituraSegundos);
  servidor.set_tcp_nodelay(true);  // small answers go out at once instead of waiting for an ACK
  servidor.set_error_handler(httplib::Server::HandlerWithResponse(CompletaErro));
  servidor.set_exception_handler([&ctx](const httplib::Request& req, httplib::Response& res, std::exception_ptr erro) {
    std::string motivo = "erro desconhecido";
    try {
      // Rethrowing is how the message is read from an exception_ptr. Anything not derived from
      // std::exception keeps the default text, and nothing escapes from this handler.
      std::rethrow_exception(erro);
    } catch (const std::exception& e) {
      motivo = e.what();
    } catch (...) {}
    ctx.Log.Erro("Falha ao atender " + req.method + " " + req.path + ": " + motivo);
    // The client gets a fixed text; the exception's own message goes to the log alone.
    RespondeErro(res, 500, "server_error", "Erro interno do servidor.");
  });
  // req.path leaves out the query string, so values sent there do not reach the log.
  servidor.set_logger([&ctx](const httplib::Request& req, const httplib::Response& res) {
    ctx.Log.Info(req.method + " " + req.path + " -> " + std::to_string(res.status));
  });
}
