/*
 * Drives the SOAP client of the version service against a scripted HTTP server, to show that it
 * takes the endpoint, namespaces and element names from the WSDL it is given. Without a WSDL the
 * configured address is the endpoint itself and the generated names are used. SetUp scripts a good
 * description and a good answer, and a test replaces just the reply it wants to change. Failures
 * come back as EFalhaServicoVersao, whose text ends up in the update check's log line.
 */
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include "ScriptedHttpServer.h"
#include "TempDir.h"
#include "update/WebServiceIntegrador1.h"
#include "platform/Platform.Paths.h"

namespace {

constexpr const char* kServico = "urn:exemplo:servico";
constexpr const char* kModelo = "urn:exemplo:modelo";
constexpr const char* kCaminhoWsdl = "/publicado/Versoes.wsdl";
// Differs from the WSDL's path, so a client that posted to the address it was configured with
// would miss it.
constexpr const char* kCaminhoServico = "/integracao/versoes";

std::string Substitui(std::string texto, const std::string& marca, const std::string& valor) {
  // The search resumes after the inserted value, so a value that contains the marker is not
  // expanded again. marca must not be empty, as an empty one would keep matching.
  for (std::size_t p = texto.find(marca); p != std::string::npos; p = texto.find(marca, p + valor.size()))
    texto.replace(p, marca.size(), valor);
  return texto;
}

std::string Fixture(const std::string& nome, const ScriptedHttpServer& servidor) {
  std::string texto = ReadWholeFile(platform::PathFromUtf8(ORIEL_FIXTURES_SOAP) / platform::PathFromUtf8(nome));
  texto = Substitui(std::move(texto), "{SERVICO}", kServico);
  texto = Substitui(std::move(texto), "{MODELO}", kModelo);
  return Substitui(std::move(texto), "{ENDERECO}", servidor.BaseUrl());
}

std::string Envelope(const std::string& corpo) {
  return R"(<?xml version="1.0"?><e:Envelope xmlns:e="http://schemas.xmlsoap.org/soap/envelope/"><e:Body>)" + corpo +
         "</e:Body></e:Envelope>";
}

// A service described by the hand-written WSDL, answering from a script.
class OtherWsdlClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A later Answer for the same path replaces these, which is how the tests below change one
    // step and keep the rest.
    servidor_.Answer(kCaminhoWsdl, 200, Fixture("outro-servico.wsdl", servidor_), "text/xml");
    servidor_.Answer(kCaminhoServico, 200, Fixture("outro-resposta.xml", servidor_), "text/xml");
  }

  std::unique_ptr<ArquivoItem> Chama(TOpcoesServicoVersao opcoes = {kServico, kModelo}) {
    return CriaProxyWebServiceIntegrador(true, servidor_.BaseUrl(kCaminhoWsdl), opcoes)
        ->retornaVersao(10, "ATUALIZACAO_API");
  }

  // Turns the expected error into its text. Another exception type escapes and fails the test; a
  // call that succeeds is recorded as a failure and yields an empty text, so the caller's checks
  // still run.
  std::string Motivo(TOpcoesServicoVersao opcoes = {kServico, kModelo}) {
    try {
      Chama(opcoes);
    } catch (const EFalhaServicoVersao& erro) {
      return erro.what();
    }
    ADD_FAILURE() << "no error";
    return "";
  }

  ScriptedHttpServer servidor_;
};

TEST_F(OtherWsdlClientTest, TheRequestFollowsTheWsdlNamesUnqualifiedChildrenAndAnEmptySoapAction) {
  Chama();
  const auto pedidos = servidor_.RequestsTo(kCaminhoServico);
  ASSERT_EQ(pedidos.size(), 1u) << "the endpoint of port WebServiceIntegrador of WebServiceIntegradorService";
  EXPECT_EQ(servidor_.CountTo("/errado"), 0u);
  EXPECT_EQ(pedidos[0].method, "POST");
  // SOAP 1.1 over HTTP requires this header; an empty action is sent as a pair of quotes, not left
  // out.
  EXPECT_EQ(pedidos[0].Header("SOAPAction"), "\"\"");
  EXPECT_TRUE(pedidos[0].Header("Content-Type").starts_with("text/xml")) << pedidos[0].Header("Content-Type");

  pugi::xml_document corpo;
  ASSERT_TRUE(corpo.load_string(pedidos[0].body.c_str())) << pedidos[0].body;
  const pugi::xml_node envelope = corpo.document_element();
  // The prefix is the client's choice, so it is cut from the name and its declaration looked up:
  // x:Envelope gives x and then xmlns:x.
  const std::string prefixoEnvelope = std::string(envelope.name()).substr(0, std::string(envelope.name()).find(':'));
  EXPECT_EQ(std::string(envelope.attribute(("xmlns:" + prefixoEnvelope).c_str()).value()),
            "http://schemas.xmlsoap.org/soap/envelope/");
  // Body has to be the first child of the envelope; a Header before it would make this pick the
  // wrong element.
  const pugi::xml_node pedido = envelope.first_child().first_child();
  const std::string nome = pedido.name();
  const std::string prefixo = nome.substr(0, nome.find(':'));
  EXPECT_EQ(nome.substr(nome.find(':') + 1), "PedidoVersao");
  // Looks at the request element itself, so the prefix has to be declared there and not on the
  // envelope.
  EXPECT_EQ(std::string(pedido.attribute(("xmlns:" + prefixo).c_str()).value()), kServico);
  EXPECT_FALSE(pedido.attribute("xmlns")) << "a default namespace would qualify the children";
  // pugixml matches the name as written, prefix included, so a qualified child would not be found
  // and the text would be empty.
  EXPECT_STREQ(pedido.child("grupo").text().get(), "10");
  EXPECT_STREQ(pedido.child("complemento").text().get(), "ATUALIZACAO_API");
}

TEST_F(OtherWsdlClientTest, TheAnswerIsReadWithUnqualifiedNamesIntoEveryField) {
  const std::unique_ptr<ArquivoItem> item = Chama();
  ASSERT_TRUE(item);
  ASSERT_TRUE(item->arquivoCabecalho);
  EXPECT_EQ(item->arquivoCabecalho->descricao, "fiscald");
  EXPECT_EQ(item->arquivoCabecalho->id_arquivo_cabecalho, 7);
  EXPECT_EQ(item->arquivoCabecalho->observacao, "emissor & utilitários");
  EXPECT_EQ(item->complemento, "ATUALIZACAO_API");
  ASSERT_TRUE(item->data_alteracao);
  // In this format nn stands for minutes, as mm is taken by the month.
  EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn:ss", *item->data_alteracao), "2026-11-30 23:15:42");
  EXPECT_EQ(item->extensao, "zip");
  EXPECT_EQ(item->id_arquivo_item, 311);
  EXPECT_EQ(item->local_arquivo, "/srv/arquivos/fiscald.zip");
  EXPECT_EQ(item->nome, "fiscald.zip");
  ASSERT_TRUE(item->usuario);
  EXPECT_EQ(item->usuario->funcionario, "Ana");
  EXPECT_EQ(item->usuario->id, 4);
  EXPECT_EQ(item->usuario->login, "ana");
  EXPECT_EQ(item->usuario->nivelPermissao, 2);
  EXPECT_EQ(item->usuario->setor, "Expedição");
  EXPECT_EQ(item->versao, "v.29.08aa0") << "the qualified decoy must not be taken for the unqualified field";
}

// Two ways to say that nothing is published: the item left out, and the item present but marked
// nil. Both must give a null pointer and not an exception.
TEST_F(OtherWsdlClientTest, AnAnswerWithoutItemOrWithANilItemIsNoItemAndNoError) {
  for (const std::string& corpo :
       {std::string(R"(<r:RespostaVersao xmlns:r="urn:exemplo:servico"/>)"),
        std::string(
            R"(<r:RespostaVersao xmlns:r="urn:exemplo:servico" xmlns:i="http://www.w3.org/2001/XMLSchema-instance">)"
            R"(<item i:nil="true"/></r:RespostaVersao>)")}) {
    servidor_.Answer(kCaminhoServico, 200, Envelope(corpo), "text/xml");
    EXPECT_EQ(Chama(), nullptr) << corpo;
  }
}

TEST_F(OtherWsdlClientTest, ASoapFaultBecomesAnErrorCarryingItsFaultstring) {
  // The fault arrives with status 500, so the body has to be read before the status is reported;
  // the exact comparison shows that no HTTP code is added to the text.
  servidor_.Answer(kCaminhoServico, 500,
                   Envelope("<e:Fault><faultcode>e:Server</faultcode><faultstring>Grupo 10 bloqueado para "
                            "manutenção</faultstring></e:Fault>"),
                   "text/xml");
  EXPECT_EQ(Motivo(), "Grupo 10 bloqueado para manutenção");
}

// Every other failure: an error whose message names what a technician has to look at.
struct CasoFalha {
  const char* nome;
  std::function<void(ScriptedHttpServer&)> prepara;
  std::vector<std::string> trechos;
};

void PrintTo(const CasoFalha& caso, std::ostream* saida) { *saida << caso.nome; }

class ServiceFailureTest : public OtherWsdlClientTest, public ::testing::WithParamInterface<CasoFalha> {};

TEST_P(ServiceFailureTest, TheErrorSaysWhatWentWrong) {
  GetParam().prepara(servidor_);
  const std::string motivo = Motivo();
  for (const std::string& trecho : GetParam().trechos) EXPECT_NE(motivo.find(trecho), std::string::npos) << motivo;
  // The update check writes "Motivo: " + this + ". Grupo/Complemento: ...".
  EXPECT_FALSE(motivo.ends_with(".")) << motivo;
}

// Well-formed, but with no service in it, so the failure comes from the lookup and not from
// parsing.
const std::string kWsdlSemServico = R"(<definitions xmlns="http://schemas.xmlsoap.org/wsdl/"/>)";

// The cases fail at successive stages: fetching the WSDL, parsing it, finding the service, the
// endpoint's HTTP status, its envelope and the element inside. Each changes one reply, so the
// stages before it succeed.
INSTANTIATE_TEST_SUITE_P(
    Cases, ServiceFailureTest,
    ::testing::Values(CasoFalha{"WsdlNotFound",
                                [](auto& s) { s.Answer(kCaminhoWsdl, 404, "", "text/plain"); },
                                {"HTTP 404", kCaminhoWsdl}},
                      CasoFalha{"WsdlNotXml",
                                [](auto& s) { s.Answer(kCaminhoWsdl, 200, "<html><body>manutenção", "text/html"); },
                                {"não é um XML válido", kCaminhoWsdl}},
                      CasoFalha{"WsdlWithoutTheService",
                                [](auto& s) { s.Answer(kCaminhoWsdl, 200, kWsdlSemServico, "text/xml"); },
                                {"WebServiceIntegradorService"}},
                      CasoFalha{"EndpointHttpError",
                                [](auto& s) { s.Answer(kCaminhoServico, 502, "Bad Gateway", "text/plain"); },
                                {"HTTP 502", kCaminhoServico}},
                      CasoFalha{"AnswerNotSoap",
                                [](auto& s) { s.Answer(kCaminhoServico, 200, "{\"versao\": 1}", "application/json"); },
                                {"não é um envelope SOAP", kCaminhoServico}},
                      CasoFalha{"AnswerOfAnotherOperation",
                                [](auto& s) {
                                  // A valid envelope around a foreign element; the message has to
                                  // name what came, as {namespace}name, and what was expected.
                                  s.Answer(kCaminhoServico, 200, Envelope(R"(<x:Outra xmlns:x="urn:x"/>)"), "text/xml");
                                },
                                {"{urn:x}Outra", "RespostaVersao"}}),
    [](const auto& parametro) { return std::string(parametro.param.nome); });

// A configured namespace is compared with the WSDL's and does not replace it: a different one is
// an error that names the setting, and an empty one is no error.
TEST_F(OtherWsdlClientTest, ANamespaceSetForTheDeploymentMustMatchTheWsdl) {
  EXPECT_NE(Motivo({"urn:outro", kModelo}).find("NAMESPACE_SERVICO"), std::string::npos);
  EXPECT_NE(Motivo({kServico, "urn:outro"}).find("NAMESPACE_MODELO"), std::string::npos);
  EXPECT_TRUE(Chama({"", ""})) << "unset namespaces take the WSDL's";
}

TEST(VersionServiceClient, AServerThatDoesNotAnswerIsAnErrorNamingTheAddress) {
  const std::string endereco = ScriptedHttpServer::UnusedBaseUrl("/tarvosync/services/WebServiceIntegrador?wsdl");
  try {
    CriaProxyWebServiceIntegrador(true, endereco, {})->retornaVersao(10, "ATUALIZACAO_MNT");
    FAIL() << "no error";
  } catch (const EFalhaServicoVersao& erro) {
    EXPECT_NE(std::string(erro.what()).find(endereco), std::string::npos) << erro.what();
  }
}

TEST(VersionServiceClient, WithoutWsdlTheRequestGoesToTheAddressWithTheGeneratedServiceNames) {
  ScriptedHttpServer servidor;
  // Just versao is sent; the fields left out must not keep the item from being read.
  servidor.Answer("/servico", 200,
                  Envelope(R"(<s:retornaVersaoResponse xmlns:s="urn:s"><return><versao>1.2</versao></return>)"
                           "</s:retornaVersaoResponse>"),
                  "text/xml");
  const auto item = CriaProxyWebServiceIntegrador(false, servidor.BaseUrl("/servico"), {"urn:s", "urn:m"})
                        ->retornaVersao(10, "ATUALIZACAO_MNT");
  ASSERT_TRUE(item);
  EXPECT_EQ(item->versao, "1.2");
  ASSERT_EQ(servidor.CountTo("/servico"), 1u);
  pugi::xml_document corpo;
  ASSERT_TRUE(corpo.load_string(servidor.RequestsTo("/servico")[0].body.c_str()));
  const pugi::xml_node pedido = corpo.document_element().first_child().first_child();
  // The prefix is free, so the test looks at the local name alone.
  EXPECT_TRUE(std::string(pedido.name()).ends_with(":retornaVersao")) << pedido.name();
  EXPECT_STREQ(pedido.child("complemento").text().get(), "ATUALIZACAO_MNT");
}

}  // namespace
