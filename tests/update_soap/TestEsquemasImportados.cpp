#include <gtest/gtest.h>

#include "ScriptedHttpServer.h"
#include "TempDir.h"
#include "Versoesd.ServicoVersoes.h"
#include "update/WebServiceIntegrador1.h"

namespace {

std::string Substitui(std::string texto, const std::string& marca, const std::string& valor) {
  // The search resumes after the inserted value, so a value that contains the mark is not replaced
  // again. The mark must not be empty, or it would match at each position without end.
  for (std::size_t p = texto.find(marca); p != std::string::npos; p = texto.find(marca, p + valor.size()))
    texto.replace(p, marca.size(), valor);
  return texto;
}

// The stand-in's documents served from other places, with schemaLocation written in each of the
// forms a publisher uses: a query of the same address, a path from the root, a path relative to
// the document; the model schema also imports the service schema back, which must not loop.
TEST(ImportedSchemas, RelativeSchemaLocationsAreResolvedAgainstTheDocumentThatNamesThem) {
  ScriptedHttpServer servidor;
  TOpcoesVersoesd opcoes;
  opcoes.NamespaceServico = "urn:servico";
  opcoes.NamespaceModelo = "urn:modelo";
  const std::string absolutoXsd1 = servidor.BaseUrl(kCaminhoServico) + "?xsd=1";
  const std::string absolutoXsd2 = servidor.BaseUrl(kCaminhoServico) + "?xsd=2";
  const std::string wsdl = Substitui(WsdlServicoVersoes(opcoes, servidor.BaseUrl()), absolutoXsd1, "?xsd=1");
  const std::string esquemaServico =
      Substitui(EsquemaServico(opcoes, servidor.BaseUrl()), absolutoXsd2, "/tipos/comum/modelo.xsd");
  // Seen from /tipos/comum/modelo.xsd, the two "../" steps climb to the root, so this import leads
  // back to the service schema and closes the circle.
  const std::string esquemaModelo = Substitui(
      EsquemaModelo(opcoes), "elementFormDefault=\"qualified\" version=\"1.0\">",
      "elementFormDefault=\"qualified\" version=\"1.0\">\n"
      "<xs:import namespace=\"urn:servico\" schemaLocation=\"../../tarvosync/services/WebServiceIntegrador?xsd=1\"/>");
  // Guards the text replacement: if the generated schema's header changed, the circular import
  // would silently vanish from the test.
  ASSERT_NE(esquemaModelo, EsquemaModelo(opcoes));

  servidor.Handle(kCaminhoServico, [&](const RecordedRequest& pedido) {
    if (pedido.method == "POST") {
      return ScriptedAnswer{200,
                            R"(<S:Envelope xmlns:S="http://schemas.xmlsoap.org/soap/envelope/"><S:Body>)"
                            R"(<s:retornaVersaoResponse xmlns:s="urn:servico" xmlns:m="urn:modelo"><s:return>)"
                            R"(<m:versao>9.9</m:versao></s:return></s:retornaVersaoResponse></S:Body></S:Envelope>)",
                            "text/xml",
                            {}};
    }
    // A GET with a query other than "wsdl" gets the service schema, so a badly resolved query
    // shows only in the list of requests below.
    return ScriptedAnswer{200, pedido.query == "wsdl" ? wsdl : esquemaServico, "text/xml", {}};
  });
  servidor.Answer("/tipos/comum/modelo.xsd", 200, esquemaModelo, "text/xml");

  const auto item = CriaProxyWebServiceIntegrador(true, servidor.BaseUrl(kCaminhoServico) + "?wsdl", {})
                        ->retornaVersao(10, "ATUALIZACAO_API");
  ASSERT_TRUE(item);
  EXPECT_EQ(item->versao, "9.9");
  std::vector<std::string> lidos;
  for (const RecordedRequest& pedido : servidor.Requests())
    if (pedido.method == "GET") lidos.push_back(pedido.path + (pedido.query.empty() ? "" : "?" + pedido.query));
  // The exact list proves that each document is read once: following the import back would add a
  // fourth entry.
  EXPECT_EQ(lidos, (std::vector<std::string>{std::string(kCaminhoServico) + "?wsdl",
                                             std::string(kCaminhoServico) + "?xsd=1", "/tipos/comum/modelo.xsd"}));
}

}  // namespace
