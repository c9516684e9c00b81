/*
 * Registers companies and users in the issuer's records and looks them up again by CNPJ or login.
 * A registration checks the body against its contract, tests what depends on the secrets, and only
 * then blanks them and stores the record inside one Altera call, which also saves the file. The
 * lookups take the key from the end of the request target and share RespondeBusca. Companies and
 * users draw their ids from the same counter, UltimoId.
 */
#include "Fiscald.RotasCadastros.h"

#include "Fiscald.Contrato.h"
#include "Fiscald.Respostas.h"
#include "foundation/Util.Funcoes.Texto.h"

namespace {

using Json = nlohmann::json;

constexpr std::size_t kDigitosCnpj = 14;

// The handlers index the const body by these names, and nlohmann's const operator[] needs the key
// to exist, so a field read below has to be listed here. kUsuario points to this contract for its
// nested company.
const TContrato kEmpresa{{"id", TTipoContrato::Numero},
                         {"ativo", TTipoContrato::Booleano},
                         {"bairro", TTipoContrato::Texto},
                         {"cep", TTipoContrato::Texto},
                         {"cidade", TTipoContrato::Texto},
                         {"cnpj", TTipoContrato::Texto},
                         {"codigoClienteSac", TTipoContrato::Inteiro},
                         {"codigoIbge", TTipoContrato::Texto},
                         {"complemento", TTipoContrato::Texto},
                         {"csc", TTipoContrato::Texto},
                         {"endereco", TTipoContrato::Texto},
                         {"estado", TTipoContrato::Texto},
                         {"idToken", TTipoContrato::Texto},
                         {"nomeFantasia", TTipoContrato::Texto},
                         {"numero", TTipoContrato::Texto},
                         {"razaoSocial", TTipoContrato::Texto},
                         {"telefone", TTipoContrato::Texto}};
const TContrato kPermissao{{"acessoTotal", TTipoContrato::Booleano},
                           {"funcionalidade", TTipoContrato::Texto},
                           {"id", TTipoContrato::Numero},
                           {"semAcesso", TTipoContrato::Booleano},
                           {"somenteLeitura", TTipoContrato::Booleano}};
const TContrato kUsuario{{"ativo", TTipoContrato::Booleano},
                         {"confirmacaoSenha", TTipoContrato::Texto},
                         {"empresa", TTipoContrato::Objeto, &kEmpresa},
                         {"id", TTipoContrato::Numero},
                         {"login", TTipoContrato::Texto},
                         {"nome", TTipoContrato::Texto},
                         {"permissoes", TTipoContrato::ListaObjetos, &kPermissao},
                         {"podeAcessarDadosTodasEmpresas", TTipoContrato::Booleano},
                         {"senha", TTipoContrato::Texto},
                         {"suporteTemporario", TTipoContrato::Booleano},
                         {"tipoAcesso", TTipoContrato::Texto}};

// Goes through text to change the JSON type. The source type holds its keys sorted, so the result
// is in alphabetical order, not in the order the client sent.
JsonOrdenado Ordenado(const Json& json) { return JsonOrdenado::parse(json.dump()); }

// The company as stored and answered: without its CSC.
JsonOrdenado EmpresaSemSegredo(JsonOrdenado empresa) {
  // The parameter is a copy, so the caller's object keeps its CSC. Assigning an existing key
  // leaves it in its place among the others.
  empresa["csc"] = "";
  return empresa;
}

// 200 with the record of that key, 204 when there is none.
void RespondeBusca(TContextoFiscald& ctx, httplib::Response& res,
                   std::map<std::string, JsonOrdenado> TDadosRegistros::*registros, const std::string& chave) {
  // The pointer to member picks the map, so one search serves companies and users. The record is
  // copied out under the lock, and the answer is written after the lock is released.
  const auto registro = ctx.Registros.Le([&](const TDadosRegistros& dados) -> std::optional<JsonOrdenado> {
    const auto achado = (dados.*registros).find(chave);
    if (achado == (dados.*registros).end()) return std::nullopt;
    return achado->second;
  });
  if (!registro) {
    res.status = 204;
    return;
  }
  RespondeJson(res, 200, *registro);
}

}  // namespace

std::optional<std::string> SegmentoFinal(const httplib::Request& req, std::string_view prefixo) {
  std::string_view alvo = req.target;
  // Works on the raw target, still percent-encoded, so an encoded slash does not count as a
  // separator. "/api/usuarios/login/ana%2Fb?x=1" loses its query here, leaves "ana%2Fb" after the
  // prefix, and is decoded to "ana/b" at the end.
  alvo = alvo.substr(0, alvo.find('?'));
  const auto inicio = alvo.find(prefixo);
  if (inicio == std::string_view::npos) return std::nullopt;
  const std::string_view segmento = alvo.substr(inicio + prefixo.size());
  if (segmento.empty() || segmento.find('/') != std::string_view::npos) return std::nullopt;
  // The false keeps a '+' as it is instead of turning it into a space.
  return httplib::detail::decode_url(std::string(segmento), false);
}

void RotaCadastrarEmpresa(TContextoFiscald& ctx, const httplib::Request& req, httplib::Response& res) {
  const auto corpo = LeCorpoConforme(req, res, kEmpresa);
  if (!corpo) return;
  const std::string cnpj = TFuncoesTexto().SoNumero((*corpo)["cnpj"].get<std::string>());
  const std::string versao = ctx.Estado.Atual().Versao;
  // A refusal of the data goes out with status 200 and the reason in retornoValidacao. The answer
  // has the same keys as a success, with retornoObjeto null.
  if (cnpj.size() != kDigitosCnpj) {
    RespondeJson(res, 200,
                 JsonOrdenado{{"retornoStatus", nullptr},
                              {"retornoValidacao", RetornoValidacao(false, {"CNPJ inválido."})},
                              {"versaoAPI", versao},
                              {"retornoObjeto", nullptr},
                              {"requerConfiguracao", true}});
    return;
  }
  // Must be read from the request body: the stored copy has its CSC blanked, so it would make
  // every company look unconfigured.
  const bool requerConfiguracao =
      (*corpo)["csc"].get<std::string>().empty() || (*corpo)["idToken"].get<std::string>().empty();
  const JsonOrdenado empresa = ctx.Registros.Altera([&](TDadosRegistros& dados) {
    JsonOrdenado nova = EmpresaSemSegredo(Ordenado(*corpo));
    const auto existente = dados.Empresas.find(cnpj);
    // A company already registered keeps its id, whatever the client sent. A new one with id 0
    // takes the next number, so with UltimoId at 7 it gets 8; a new one with another id keeps that
    // id.
    if (existente != dados.Empresas.end())
      nova["id"] = existente->second["id"];
    else if (nova["id"].get<double>() == 0)
      nova["id"] = ++dados.UltimoId;
    dados.Empresas[cnpj] = nova;
    return nova;
  });
  ctx.Log.Info("Empresa " + cnpj + " cadastrada.");
  RespondeJson(res, 200,
               JsonOrdenado{{"retornoStatus", nullptr},
                            {"retornoValidacao", RetornoValidacao(true)},
                            {"versaoAPI", versao},
                            {"retornoObjeto", empresa},
                            {"requerConfiguracao", requerConfiguracao}});
}

void RotaCadastrarUsuario(TContextoFiscald& ctx, const httplib::Request& req, httplib::Response& res) {
  const auto corpo = LeCorpoConforme(req, res, kUsuario);
  if (!corpo) return;
  const std::string login = (*corpo)["login"].get<std::string>();
  if (login.empty()) return RespondeErro(res, 400, "invalid_request", "Login obrigatório.");
  // Compared before the record is built, since both fields are blanked in it.
  if ((*corpo)["senha"] != (*corpo)["confirmacaoSenha"])
    return RespondeErro(res, 400, "invalid_request", "Senha e confirmação diferentes.");
  const auto usuario = ctx.Registros.Altera([&](TDadosRegistros& dados) -> std::optional<JsonOrdenado> {
    // The search and the insertion share one Altera call, so two simultaneous requests cannot both
    // register the same login. Unlike a company, an existing user is not replaced: none leads to
    // the 409 below.
    if (dados.Usuarios.count(login)) return std::nullopt;
    JsonOrdenado novo = Ordenado(*corpo);
    novo["senha"] = "";
    novo["confirmacaoSenha"] = "";
    // The nested company carries a CSC of its own, which has to be blanked as well.
    novo["empresa"] = EmpresaSemSegredo(novo["empresa"]);
    if (novo["id"].get<double>() == 0) novo["id"] = ++dados.UltimoId;
    dados.Usuarios[login] = novo;
    return novo;
  });
  if (!usuario) return RespondeErro(res, 409, "conflict", "Login já cadastrado.");
  ctx.Log.Info("Usuário cadastrado.");
  RespondeJson(res, 201, *usuario);
}

void RotaBuscaEmpresaPorCnpj(TContextoFiscald& ctx, const httplib::Request& req, httplib::Response& res) {
  const auto cnpj = SegmentoFinal(req, "/api/empresas/cnpj/");
  if (!cnpj) return RespondeErro(res, 404, "not_found", "Caminho desconhecido.");
  // Reduced to digits in the same way as the key in RotaCadastrarEmpresa, so a formatted CNPJ
  // finds its company too.
  RespondeBusca(ctx, res, &TDadosRegistros::Empresas, TFuncoesTexto().SoNumero(*cnpj));
}

void RotaBuscaUsuarioPorLogin(TContextoFiscald& ctx, const httplib::Request& req, httplib::Response& res) {
  const auto login = SegmentoFinal(req, "/api/usuarios/login/");
  if (!login) return RespondeErro(res, 404, "not_found", "Caminho desconhecido.");
  // The login is compared exactly as decoded, including upper and lower case.
  RespondeBusca(ctx, res, &TDadosRegistros::Usuarios, *login);
}
