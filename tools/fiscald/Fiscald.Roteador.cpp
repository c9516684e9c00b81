#include "Fiscald.Roteador.h"

#include <exception>
#include <string_view>

#include "Fiscald.Autenticacao.h"
#include "Fiscald.Respostas.h"
#include "Fiscald.RotasCadastros.h"
#include "Fiscald.RotasDocumentos.h"
#include "Fiscald.RotasMonitoramento.h"
#include "Fiscald.RotasToken.h"

namespace {

constexpr std::size_t kCorpoMaximo = 1024 * 1024;
constexpr time_t kManterConexaoSegundos = 2;  // also bounds how long an idle client delays the end

struct TRota {
  std::string_view Caminho;
  bool ExigeToken;
  void (*Atende)(TContextoFiscald&, const httplib::Request&, httplib::Response&);
  std::string_view Metodo = "POST";
  bool ComSegmento = false;  // the path goes on with one more segment (a CNPJ, a login)
};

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

const TRota* ProcuraRota(std::string_view caminhoBase, std::string_view caminho) {
  if (caminho.substr(0, caminhoBase.size()) != caminhoBase) return nullptr;
  caminho.remove_prefix(caminhoBase.size());
  for (const TRota& rota : kRotas) {
    if (rota.Caminho == caminho) return &rota;
    if (rota.ComSegmento && caminho.size() > rota.Caminho.size() && caminho.starts_with(rota.Caminho)) return &rota;
  }
  return nullptr;
}

bool PortadorAutorizado(TContextoFiscald& ctx, const httplib::Request& req) {
  const auto token = LeTokenBearer(req.get_header_value("Authorization"));
  return token && ctx.Tokens.Valido(*token);
}

void Despacha(TContextoFiscald& ctx, const std::string& caminhoBase, const httplib::Request& req,
              httplib::Response& res) {
  const TRota* rota = ProcuraRota(caminhoBase, req.path);
  if (rota == nullptr) {
    RespondeErro(res, 404, "not_found", "Caminho desconhecido.");
    return;
  }
  if (req.method != rota->Metodo) {
    res.set_header("Allow", std::string(rota->Metodo));
    RespondeErro(res, 405, "method_not_allowed", "Use o método " + std::string(rota->Metodo) + ".");
    return;
  }
  if (rota->ExigeToken && !PortadorAutorizado(ctx, req)) {
    ctx.Log.Alerta(std::string(rota->Caminho) + ": token de acesso ausente, inválido ou vencido.");
    res.set_header("WWW-Authenticate", "Bearer error=\"invalid_token\"");
    RespondeErro(res, 401, "invalid_token");
    return;
  }
  rota->Atende(ctx, req, res);
}

// Errors that the HTTP layer answers by itself (malformed request, body too large) get a JSON body too.
httplib::Server::HandlerResponse CompletaErro(const httplib::Request&, httplib::Response& res) {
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
  const auto despacha = [&ctx, caminhoBase](const httplib::Request& req, httplib::Response& res) {
    Despacha(ctx, caminhoBase, req, res);
  };
  servidor.Get(".*", despacha);
  servidor.Post(".*", despacha);
  servidor.Put(".*", despacha);
  servidor.Patch(".*", despacha);
  servidor.Delete(".*", despacha);
  servidor.Options(".*", despacha);

  servidor.set_payload_max_length(kCorpoMaximo);
  servidor.set_keep_alive_timeout(kManterConexaoSegundos);
  servidor.set_tcp_nodelay(true);  // small answers go out at once instead of waiting for an ACK
  servidor.set_error_handler(httplib::Server::HandlerWithResponse(CompletaErro));
  servidor.set_exception_handler([&ctx](const httplib::Request& req, httplib::Response& res, std::exception_ptr erro) {
    std::string motivo = "erro desconhecido";
    try {
      std::rethrow_exception(erro);
    } catch (const std::exception& e) {
      motivo = e.what();
    } catch (...) {
    }
    ctx.Log.Erro("Falha ao atender " + req.method + " " + req.path + ": " + motivo);
    RespondeErro(res, 500, "server_error", "Erro interno do servidor.");
  });
  servidor.set_logger([&ctx](const httplib::Request& req, const httplib::Response& res) {
    ctx.Log.Info(req.method + " " + req.path + " -> " + std::to_string(res.status));
  });
}
