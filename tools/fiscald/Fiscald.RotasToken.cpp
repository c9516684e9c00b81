/*
 * Grants, checks and revokes access tokens. The three handlers authenticate the client first,
 * before they look at the body, and stop as soon as a helper has written a refusal into res. A
 * grant then passes through the form's shape, the grant type, the client field and the user's
 * credentials before ctx.Tokens issues anything. The other two share one strict JSON reader and
 * hand its result to the same token store, so a token revoked by one request is seen by later
 * ones.
 */
#include "Fiscald.RotasToken.h"

#include <algorithm>
#include <array>
#include <regex>
#include <string_view>
#include <vector>

#include "Fiscald.Autenticacao.h"
#include "Fiscald.Respostas.h"
#include "foundation/Util.DateTime.h"

namespace {

constexpr const char* kTipoFormulario = "application/x-www-form-urlencoded";
// The form of a token request: these fields, in this order, nothing else.
constexpr std::array<std::string_view, 4> kCamposToken{"client", "username", "password", "grant_type"};
// The JSON of a token sent back to validToken and logoff: these keys, nothing else.
constexpr std::array<std::string_view, 4> kChavesToken{"access_token", "expires_in", "jti", "dT_Consulta"};

// The names of the form's fields, decoded, in the order sent.
std::vector<std::string> NomesDosCampos(const std::string& corpo) {
  std::vector<std::string> nomes;
  std::size_t inicio = 0;
  // Walks the body from one '&' to the next: "a=1&&b" gives "a", "" and "b", so an empty pair
  // still counts as a field, while a final '&' adds nothing. A pair without '=' is taken whole as
  // a name.
  while (inicio < corpo.size()) {
    std::size_t fim = corpo.find('&', inicio);
    if (fim == std::string::npos) fim = corpo.size();
    const std::string par = corpo.substr(inicio, fim - inicio);
    // Decoding comes after the split, so an encoded '&' or '=' inside a name cannot cut it in two.
    // The second argument turns '+' into a space, as forms require.
    nomes.push_back(httplib::detail::decode_url(par.substr(0, par.find('=')), true));
    inicio = fim + 1;
  }
  return nomes;
}

// yyyy-mm-ddThh:nn:ss.zzzZ, a real date and time.
bool DataHoraDoContrato(const std::string& texto) {
  // Built once and shared by later calls, since compiling a regex is costly. The match also
  // guarantees that the fixed offsets below exist and hold digits, so std::stoi cannot throw.
  static const std::regex kForma(R"(\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}\.\d{3}Z)");
  if (!std::regex_match(texto, kForma)) return false;
  const int ano = std::stoi(texto.substr(0, 4)), mes = std::stoi(texto.substr(5, 2)),
            dia = std::stoi(texto.substr(8, 2));
  // The pattern accepts 2023-02-30 or 25:00:00, so the ranges are checked separately. Milliseconds
  // need no check, as three digits run from 000 to 999; 0 is passed for them.
  return IsValidDate(ano, mes, dia) &&
         IsValidTime(std::stoi(texto.substr(11, 2)), std::stoi(texto.substr(14, 2)), std::stoi(texto.substr(17, 2)), 0);
}

// The client's basic authentication; otherwise answers 401 "invalid_client" and gives false.
bool ClienteAutenticado(TContextoFiscald& ctx, const httplib::Request& req, httplib::Response& res,
                        std::string_view rota) {
  const auto basica = LeAutenticacaoBasica(req.get_header_value("Authorization"));
  // Both comparisons are made before the decision, so a wrong user does not skip the one for the
  // password, and the refusal does not tell which failed. A missing or unreadable header leaves
  // both false.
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

// An empty result means that res already holds the refusal, so callers must return without writing
// another answer.
std::optional<TTokenRecebido> LeTokenDoCorpo(const httplib::Request& req, httplib::Response& res) {
  if (!ExigeTipoDeConteudo(req, res, "application/json")) return std::nullopt;
  const auto corpo = LeCorpoObjeto(req, res);
  if (!corpo) return std::nullopt;
  // Writes the 400 and yields the empty result in one step, which lets each check below be a
  // single return.
  const auto recusa = [&res](const std::string& descricao) {
    RespondeErro(res, 400, "invalid_request", descricao);
    return std::nullopt;
  };
  for (const auto& [chave, valor] : corpo->items()) {
    if (std::find(kChavesToken.begin(), kChavesToken.end(), chave) == kChavesToken.end())
      return recusa("Campo desconhecido no token; envie access_token, expires_in, jti e dT_Consulta.");
  }
  const auto accessToken = corpo->find("access_token");
  // The order of the tests matters: find may give end(), and reading a string from another JSON
  // type throws.
  if (accessToken == corpo->end() || !accessToken->is_string() || accessToken->get<std::string>().empty())
    return recusa("Campo access_token ausente ou inválido.");
  const auto expiraEm = corpo->find("expires_in");
  // The integer 3600 passes, while 3600.5 and "3600" are refused. The number is checked for form
  // and then dropped.
  if (expiraEm == corpo->end() || !expiraEm->is_number_integer())
    return recusa("Campo expires_in ausente ou inválido.");
  const auto jti = corpo->find("jti");
  // The key must be present and hold a string, but that string may be empty.
  if (jti == corpo->end() || !jti->is_string()) return recusa("Campo jti ausente ou inválido.");
  const auto consulta = corpo->find("dT_Consulta");
  if (consulta == corpo->end() || !consulta->is_string() || !DataHoraDoContrato(consulta->get<std::string>()))
    return recusa("Campo dT_Consulta ausente ou fora da forma aaaa-mm-ddThh:nn:ss.zzzZ.");
  return TTokenRecebido{accessToken->get<std::string>(), jti->get<std::string>()};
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
  // The prefix test on the content type lets a suffix such as "; charset=UTF-8" through. With no
  // query in the target, the parameters read below come from the body.
  const std::vector<std::string> nomes = NomesDosCampos(req.body);
  // Comparing both ranges by their ends checks the length too, so a missing, repeated or
  // additional field fails. After this, each get_param_value below has exactly one value to find.
  if (!std::equal(nomes.begin(), nomes.end(), kCamposToken.begin(), kCamposToken.end())) {
    RespondeErro(res, 400, "invalid_request", "Envie os campos client, username, password e grant_type, nesta ordem.");
    return;
  }
  if (req.get_param_value("grant_type") != "password") {
    RespondeErro(res, 400, "unsupported_grant_type", "Somente grant_type=password é aceito.");
    return;
  }
  // The client is named twice, in the header and in the form, and both must match the configured
  // one.
  if (!SegredoConfere(req.get_param_value("client"), ctx.Credenciais.Cliente)) {
    ctx.Log.Alerta("/oauth/token: campo client diferente do cliente autenticado.");
    RespondeErro(res, 401, "invalid_client", "Autenticação do cliente inválida.");
    return;
  }
  // As with the client, both values are compared before deciding, and one message covers either
  // mismatch.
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
  // The jti goes along with the token here, unlike in the router's bearer check, which passes the
  // token alone.
  RespondeJson(res, 200, ctx.Tokens.Valido(token->AccessToken, token->Jti));
}

void RotaLogoff(TContextoFiscald& ctx, const httplib::Request& req, httplib::Response& res) {
  if (!ClienteAutenticado(ctx, req, res, "/oauth/logoff")) return;
  const auto token = LeTokenDoCorpo(req, res);
  if (!token) return;
  // Revocation goes by the access token alone: the body must carry a jti, but it is not compared
  // here.
  const bool revogado = ctx.Tokens.Revoga(token->AccessToken);
  ctx.Log.Info(revogado ? "/oauth/logoff: token revogado." : "/oauth/logoff: token desconhecido ou já vencido.");
  RespondeJson(res, 200, JsonOrdenado{{"revogado", revogado}});
}
