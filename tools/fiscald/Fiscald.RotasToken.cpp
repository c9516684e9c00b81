#include "Fiscald.RotasToken.h"

#include "Fiscald.Autenticacao.h"
#include "Fiscald.Respostas.h"

namespace {

constexpr const char* kTipoFormulario = "application/x-www-form-urlencoded";

// The client's basic authentication; otherwise answers 401 "invalid_client" and gives false.
bool ClienteAutenticado(TContextoFiscald& ctx, const httplib::Request& req, httplib::Response& res,
                        std::string_view rota) {
  const auto basica = LeAutenticacaoBasica(req.get_header_value("Authorization"));
  const bool usuarioConfere = basica && SegredoConfere(basica->Usuario, ctx.Credenciais.Cliente);
  const bool senhaConfere = basica && SegredoConfere(basica->Senha, ctx.Credenciais.Segredo);
  if (usuarioConfere && senhaConfere) return true;
  ctx.Log.Alerta(std::string(rota) + ": autenticação do cliente recusada.");
  res.set_header("WWW-Authenticate", "Basic realm=\"fiscald\"");
  RespondeErro(res, 401, "invalid_client", "Autenticação do cliente inválida.");
  return false;
}

// The token sent in a JSON body ("access_token", optional "jti"); otherwise answers 400.
struct TTokenRecebido {
  std::string AccessToken;
  std::string Jti;
};

std::optional<TTokenRecebido> LeTokenDoCorpo(const httplib::Request& req, httplib::Response& res) {
  const auto corpo = LeCorpoObjeto(req, res);
  if (!corpo) return std::nullopt;
  const auto accessToken = corpo->find("access_token");
  if (accessToken == corpo->end() || !accessToken->is_string() || accessToken->get<std::string>().empty()) {
    RespondeErro(res, 400, "invalid_request", "Campo access_token ausente ou inválido.");
    return std::nullopt;
  }
  TTokenRecebido token{accessToken->get<std::string>(), ""};
  if (const auto jti = corpo->find("jti"); jti != corpo->end() && !jti->is_null()) {
    if (!jti->is_string()) {
      RespondeErro(res, 400, "invalid_request", "Campo jti inválido.");
      return std::nullopt;
    }
    token.Jti = jti->get<std::string>();
  }
  return token;
}

}  // namespace

void RotaToken(TContextoFiscald& ctx, const httplib::Request& req, httplib::Response& res) {
  if (!ClienteAutenticado(ctx, req, res, "/oauth/token")) return;
  // Credentials travel only in the form body, never in the address (which proxies and logs keep).
  if (req.get_header_value("Content-Type").rfind(kTipoFormulario, 0) != 0 ||
      req.target.find('?') != std::string::npos) {
    RespondeErro(res, 400, "invalid_request", "Envie os campos como application/x-www-form-urlencoded no corpo.");
    return;
  }
  for (const char* campo : {"client", "username", "password", "grant_type"}) {
    if (!req.has_param(campo)) {
      RespondeErro(res, 400, "invalid_request", std::string("Campo obrigatório ausente: ") + campo + ".");
      return;
    }
  }
  if (req.get_param_value("grant_type") != "password") {
    RespondeErro(res, 400, "unsupported_grant_type", "Somente grant_type=password é aceito.");
    return;
  }
  if (!SegredoConfere(req.get_param_value("client"), ctx.Credenciais.Cliente)) {
    ctx.Log.Alerta("/oauth/token: campo client diferente do cliente autenticado.");
    RespondeErro(res, 401, "invalid_client", "Autenticação do cliente inválida.");
    return;
  }
  const bool usuarioConfere = SegredoConfere(req.get_param_value("username"), ctx.Credenciais.Usuario);
  const bool senhaConfere = SegredoConfere(req.get_param_value("password"), ctx.Credenciais.Senha);
  if (!usuarioConfere || !senhaConfere) {
    ctx.Log.Alerta("/oauth/token: usuário ou senha inválidos.");
    RespondeErro(res, 400, "invalid_grant", "Usuário ou senha inválidos.");
    return;
  }
  const TTokenConcedido token = ctx.Tokens.Emite();
  ctx.Log.Info("/oauth/token: token concedido, validade de " + std::to_string(token.ExpiresIn) + " s.");
  res.set_header("Cache-Control", "no-store");
  res.set_header("Pragma", "no-cache");
  RespondeJson(res, 200,
               JsonOrdenado{{"access_token", token.AccessToken},
                            {"token_type", "bearer"},
                            {"expires_in", token.ExpiresIn},
                            {"scope", "read write"},
                            {"jti", token.Jti}});
}

void RotaValidToken(TContextoFiscald& ctx, const httplib::Request& req, httplib::Response& res) {
  if (!ClienteAutenticado(ctx, req, res, "/oauth/validToken")) return;
  const auto token = LeTokenDoCorpo(req, res);
  if (!token) return;
  RespondeJson(res, 200, ctx.Tokens.Valido(token->AccessToken, token->Jti));
}

void RotaLogoff(TContextoFiscald& ctx, const httplib::Request& req, httplib::Response& res) {
  if (!ClienteAutenticado(ctx, req, res, "/oauth/logoff")) return;
  const auto token = LeTokenDoCorpo(req, res);
  if (!token) return;
  const bool revogado = ctx.Tokens.Revoga(token->AccessToken);
  ctx.Log.Info(revogado ? "/oauth/logoff: token revogado." : "/oauth/logoff: token desconhecido ou já vencido.");
  RespondeJson(res, 200, JsonOrdenado{{"revogado", revogado}});
}
