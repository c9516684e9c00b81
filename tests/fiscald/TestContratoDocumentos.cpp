/*
 * Checks the rules for JSON request bodies at two levels: FalhaDeContrato called directly on
 * parsed values, then the HTTP routes of a running server. The direct tests fix the exact message
 * for each breach, while the route tests ask only for a 400 whose description contains the
 * offending key. The last test covers what is decided apart from the body: token, method and path.
 */
#include <gtest/gtest.h>

#include "AmbienteFiscald.h"
#include "Fiscald.Contrato.h"

namespace {

// kContrato below points to this contract instead of copying it, so it must be defined first and
// live as long.
const TContrato kFilho{{"n", TTipoContrato::Inteiro}};
// One key of each kind used here, so every row of the table can break a single one and leave the
// rest valid.
const TContrato kContrato{{"texto", TTipoContrato::Texto},           {"real", TTipoContrato::Numero},
                          {"data", TTipoContrato::DataTexto},        {"lista", TTipoContrato::ListaTextos},
                          {"filho", TTipoContrato::Objeto, &kFilho}, {"filhos", TTipoContrato::ListaObjetos, &kFilho}};

// A body and the exact message it must give.
struct CasoContrato {
  const char* corpo;
  const char* falha;  // null: fits
};

TEST(BodyContract, EachBreachNamesTheKey) {
  // The first two rows fit and show the tolerances: an empty date, an empty list and a whole
  // number where a real is expected. For an integer, 1.5 fails, and so does 3000000000, which is
  // above the 32-bit maximum of 2147483647. Key names are case-sensitive, and nested breaches
  // carry a path with indexes from zero: in [{"n":1},{"m":1}] the second element gives
  // filhos[1].n, the missing key being reported ahead of the unknown m.
  const CasoContrato casos[] = {
      {R"({"texto":"a","real":1.5,"data":"","lista":[],"filho":{"n":1},"filhos":[]})", nullptr},
      {R"({"texto":"a","real":2,"data":"2025-07-28 14:03:09","lista":["x"],"filho":{"n":-3},"filhos":[{"n":0}]})",
       nullptr},
      {R"({"real":1,"data":"","lista":[],"filho":{"n":1},"filhos":[]})", "chave ausente: texto"},
      {R"({"Texto":"a","texto":"a","real":1,"data":"","lista":[],"filho":{"n":1},"filhos":[]})",
       "chave desconhecida: Texto"},
      {R"({"texto":1,"real":1,"data":"","lista":[],"filho":{"n":1},"filhos":[]})", "valor de tipo inválido: texto"},
      {R"({"texto":"a","real":"1","data":"","lista":[],"filho":{"n":1},"filhos":[]})", "valor de tipo inválido: real"},
      {R"({"texto":"a","real":1,"data":"28/07/2025","lista":[],"filho":{"n":1},"filhos":[]})",
       "data fora da forma AAAA-MM-DD HH:NN:SS: data"},
      {R"({"texto":"a","real":1,"data":"","lista":[1],"filho":{"n":1},"filhos":[]})", "valor de tipo inválido: lista"},
      {R"({"texto":"a","real":1,"data":"","lista":[],"filho":{"n":1.5},"filhos":[]})",
       "valor de tipo inválido: filho.n"},
      {R"({"texto":"a","real":1,"data":"","lista":[],"filho":{"n":3000000000},"filhos":[]})",
       "valor de tipo inválido: filho.n"},
      {R"({"texto":"a","real":1,"data":"","lista":[],"filho":null,"filhos":[]})", "valor de tipo inválido: filho"},
      {R"({"texto":"a","real":1,"data":"","lista":[],"filho":{"n":1},"filhos":[{"n":1},{"m":1}]})",
       "chave ausente: filhos[1].n"},
  };
  for (const CasoContrato& caso : casos) {
    const auto falha = FalhaDeContrato(nlohmann::json::parse(caso.corpo), kContrato);
    if (caso.falha) {
      // The substitute text matches no expected message, so a breach that goes unnoticed fails
      // here and shows as "(cabe)".
      EXPECT_EQ(falha.value_or("(cabe)"), caso.falha) << caso.corpo;
    } else {
      EXPECT_FALSE(falha.has_value()) << caso.corpo << ": " << falha.value_or("");
    }
  }
  // The root itself must be an object; an array is refused before any key is looked at.
  EXPECT_EQ(FalhaDeContrato(nlohmann::json::array(), kContrato).value_or(""), "o corpo deve ser um objeto JSON");
  // The third argument true lets unknown keys pass, where the table above, without it, gets "chave
  // desconhecida".
  EXPECT_FALSE(FalhaDeContrato(nlohmann::json::parse(R"({"n":1,"extra":true})"), kFilho, true).has_value());
}

// Bodies that do not match the contract get a 400 with a JSON error instead of a silent 200.
using FiscaldDocumentRoutes = FiscaldRodandoTest;

TEST_F(FiscaldDocumentRoutes, BodyOutsideTheContractGets400WithAJsonError) {
  struct Caso {
    const char* caminho;
    const char* corpo;
    // Text the error description must contain; null when the body is not JSON and there is no key
    // to name.
    const char* chave;
  };
  // Each row breaks the contract of its route by a missing key, a wrong type or a wrong form. For
  // "Justificativa" the lower-case name is expected, and the search is case-sensitive, so the
  // description must mention the missing key and not just the unknown one.
  const Caso casos[] = {
      {"/api/enviarNFCe", R"({"cnpjEmitente":"1"})", "autorizacoesXML"},
      {"/api/cancelarNFCe",
       R"({"chaveAcesso":"k","cnpj":"1","Justificativa":"x","naoRetornaStatusSefaz":false,"protocolo":""})",
       "justificativa"},
      {"/api/consultarNFCe",
       R"({"cnpj":"1","numeroNfce":"12","serie":1,"naoRetornaStatusSefaz":false,"naoRetornaXml":false})", "numeroNfce"},
      {"/api/consultarNotasContingencia", R"({"cnpj":"1","serie":1,"version":"2025-07-28T10:00:00.000Z"})", "version"},
      {"/api/alterarNotaRejeitada",
       R"({"cnpj":"1","chaveAcessoOld":"a","chaveAcessoNew":"b","numeroNFCe":1,"serie":"1"})", "numeroNFCe"},
      {"/api/excluirNotaRejeitada", R"({"cnpj":"1","chaveAcesso":"a","inutilizarNumeracao":"sim"})",
       "inutilizarNumeracao"},
      {"/api/reenviarEmailSMS", R"({"cnpj":"1","chavesAcesso":"a","listaEmails":[]})", "chavesAcesso"},
      {"/api/cadastrarEmpresa", R"({"cnpj":"11222333000181"})", "id"},
      {"/api/usuarios", R"({"login":"ana","senha":"x"})", "ativo"},
      {"/api/cancelarNFCe", "nao e json", nullptr},
  };
  for (const Caso& caso : casos) {
    // Sent with a valid token, so the refusal comes from the body and not from authorization.
    const auto resposta = ApiComToken(caso.caminho, caso.corpo);
    ASSERT_TRUE(resposta) << caso.caminho;
    EXPECT_EQ(resposta->status, 400) << caso.caminho;
    const nlohmann::json erro = Json(resposta);
    EXPECT_EQ(erro.value("error", ""), "invalid_request") << caso.caminho;
    if (caso.chave) {
      EXPECT_NE(erro.value("error_description", "").find(caso.chave), std::string::npos)
          << caso.caminho << ": " << resposta->body;
    }
  }
}

TEST_F(FiscaldDocumentRoutes, MethodsAndToken) {
  // Each request opens its own connection, so none depends on the state the previous answer left.
  cliente_->set_keep_alive(false);
  const auto semToken = cliente_->Get("/nfceapi/api/empresas/cnpj/11222333000181");
  ASSERT_TRUE(semToken);
  EXPECT_EQ(semToken->status, 401);
  const std::string token = ObtemToken().value("access_token", "");
  const httplib::Headers portador{{"Authorization", "Bearer " + token}};
  const auto get = cliente_->Get("/nfceapi/api/empresas/cnpj/11222333000181", portador);
  ASSERT_TRUE(get);
  // The same address that gave 401 without a token now gives 204: the token is accepted and there
  // is no content to return.
  EXPECT_EQ(get->status, 204);
  const auto postNaBusca = cliente_->Post("/nfceapi/api/usuarios/login/ana", portador, "", "application/json");
  ASSERT_TRUE(postNaBusca);
  // The path exists but not for this method, so the answer is 405 and names the accepted one, not
  // 404.
  EXPECT_EQ(postNaBusca->status, 405);
  EXPECT_EQ(postNaBusca->get_header_value("Allow"), "GET");
  const auto getNoEnvio = cliente_->Get("/nfceapi/api/enviarNFCe", portador);
  ASSERT_TRUE(getNoEnvio);
  EXPECT_EQ(getNoEnvio->status, 405);
  // With nothing after the last slash the address is no route at all: 404, not a search for an
  // empty login.
  const auto semSegmento = cliente_->Get("/nfceapi/api/usuarios/login/", portador);
  ASSERT_TRUE(semSegmento);
  EXPECT_EQ(semSegmento->status, 404);
}

}  // namespace
