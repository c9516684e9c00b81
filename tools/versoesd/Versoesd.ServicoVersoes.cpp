/*
 * Plays the version service over HTTP: GET hands out the WSDL and its two schemas, POST answers a
 * retornaVersao request. The three documents are templates whose marks are filled with the
 * configured namespaces and the service address, and each refers to the next by its "?xsd="
 * address. A request is parsed, its operation and parameters are picked out by local name, and the
 * publication found becomes either a response or a SOAP Fault. The response is built by hand, so
 * its element names, order and namespaces have to be kept in step with the schema templates.
 */
#include "Versoesd.ServicoVersoes.h"

#include <pugixml.hpp>

#include <sstream>

#include "foundation/Util.Conversao.h"

namespace {

constexpr const char* kEnvelope = "http://schemas.xmlsoap.org/soap/envelope/";
constexpr const char* kTipoXml = "text/xml; charset=utf-8";

// The search resumes behind the inserted value, so a value that contains the mark itself is not
// expanded again and cannot loop forever.
std::string Substitui(std::string texto, const std::string& marca, const std::string& valor) {
  for (std::size_t posicao = texto.find(marca); posicao != std::string::npos;
       posicao = texto.find(marca, posicao + valor.size())) {
    texto.replace(posicao, marca.size(), valor);
  }
  return texto;
}

// Namespaces and addresses are the operator's values; escaped so they cannot break the XML.
std::string EscapaAtributo(const std::string& texto) {
  std::string escapado;
  for (char c : texto) {
    switch (c) {
      case '&':
        escapado += "&amp;";
        break;
      case '<':
        escapado += "&lt;";
        break;
      case '"':
        escapado += "&quot;";
        break;
      // '>' and the apostrophe may stand as they are, because the templates put these values
      // between double quotes.
      default:
        escapado += c;
    }
  }
  return escapado;
}

// Values are escaped before they go in, never the finished text, whose own markup has to survive.
// A template that lacks one of the marks is simply left as it is at that step.
std::string Preenche(std::string modelo, const TOpcoesVersoesd& opcoes, const std::string& enderecoServico) {
  modelo = Substitui(std::move(modelo), "{SERVICO}", EscapaAtributo(opcoes.NamespaceServico));
  modelo = Substitui(std::move(modelo), "{MODELO}", EscapaAtributo(opcoes.NamespaceModelo));
  return Substitui(std::move(modelo), "{ENDERECO}", EscapaAtributo(enderecoServico + kCaminhoServico));
}

std::string ParaTexto(const pugi::xml_document& documento) {
  std::ostringstream texto;
  // Raw format adds no indentation or line breaks between the elements.
  documento.save(texto, "", pugi::format_raw);
  return texto.str();
}

// Returns the empty Body for the caller to fill. The node is only a handle into `documento`, which
// must therefore outlive it.
pugi::xml_node NovoEnvelope(pugi::xml_document& documento) {
  pugi::xml_node declaracao = documento.append_child(pugi::node_declaration);
  declaracao.append_attribute("version") = "1.0";
  declaracao.append_attribute("encoding") = "UTF-8";
  pugi::xml_node envelope = documento.append_child("S:Envelope");
  envelope.append_attribute("xmlns:S") = kEnvelope;
  return envelope.append_child("S:Body");
}

std::string Fault(const std::string& codigo, const std::string& motivo) {
  pugi::xml_document documento;
  pugi::xml_node fault = NovoEnvelope(documento).append_child("S:Fault");
  // SOAP 1.1 fault codes are qualified names: "Client" becomes "S:Client", using the prefix the
  // envelope declares.
  fault.append_child("faultcode").text() = ("S:" + codigo).c_str();
  fault.append_child("faultstring").text() = motivo.c_str();
  return ParaTexto(documento);
}

// The "m" prefix has to be declared on an ancestor, as RespostaRetornaVersao does on the response
// element. pugixml escapes the text when saving, so values are passed as they are; an empty one
// still produces its element.
void Campo(pugi::xml_node pai, const char* nome, const std::string& valor) {
  pai.append_child((std::string("m:") + nome).c_str()).text() = valor.c_str();
}

// The text of the first element named `local` (any namespace) under `no`, or none.
std::optional<std::string> TextoDe(pugi::xml_node no, const std::string& local) {
  for (pugi::xml_node filho : no.children()) {
    const std::string nome = filho.name();
    // The colon is part of the comparison, so "grupo" and "ns2:grupo" match but "subgrupo" does
    // not. Only direct children are looked at.
    if (nome == local || nome.ends_with(":" + local)) return std::string(filho.text().get());
  }
  return std::nullopt;
}

// The XML declaration must be the very first thing in the document, so the text starts right after
// the opening parenthesis. The binding is document/literal with an empty soapAction, which is why
// the operation is recognised from the body's element and not from a header.
const char* kWsdl = R"(<?xml version="1.0" encoding="UTF-8"?>
<definitions xmlns="http://schemas.xmlsoap.org/wsdl/" xmlns:soap="http://schemas.xmlsoap.org/wsdl/soap/"
    xmlns:tns="{SERVICO}" xmlns:xsd="http://www.w3.org/2001/XMLSchema"
    targetNamespace="{SERVICO}" name="WebServiceIntegradorService">
  <types>
    <xsd:schema>
      <xsd:import namespace="{SERVICO}" schemaLocation="{ENDERECO}?xsd=1"/>
    </xsd:schema>
  </types>
  <message name="retornaVersao">
    <part name="parameters" element="tns:retornaVersao"/>
  </message>
  <message name="retornaVersaoResponse">
    <part name="parameters" element="tns:retornaVersaoResponse"/>
  </message>
  <portType name="WebServiceIntegrador">
    <operation name="retornaVersao">
      <input message="tns:retornaVersao"/>
      <output message="tns:retornaVersaoResponse"/>
    </operation>
  </portType>
  <binding name="WebServiceIntegradorPortBinding" type="tns:WebServiceIntegrador">
    <soap:binding transport="http://schemas.xmlsoap.org/soap/http" style="document"/>
    <operation name="retornaVersao">
      <soap:operation soapAction=""/>
      <input><soap:body use="literal"/></input>
      <output><soap:body use="literal"/></output>
    </operation>
  </binding>
  <service name="WebServiceIntegradorService">
    <port name="WebServiceIntegrador" binding="tns:WebServiceIntegradorPortBinding">
      <soap:address location="{ENDERECO}"/>
    </port>
  </service>
</definitions>
)";

// Elements are qualified, so the answer must write "s:return" and not a bare "return". That
// element is optional, which lets the service say that nothing is published by leaving it out.
const char* kEsquemaServico = R"(<?xml version="1.0" encoding="UTF-8"?>
<xs:schema xmlns:xs="http://www.w3.org/2001/XMLSchema" xmlns:tns="{SERVICO}" xmlns:m="{MODELO}"
    targetNamespace="{SERVICO}" elementFormDefault="qualified" version="1.0">
  <xs:import namespace="{MODELO}" schemaLocation="{ENDERECO}?xsd=2"/>
  <xs:element name="retornaVersao" type="tns:retornaVersao"/>
  <xs:element name="retornaVersaoResponse" type="tns:retornaVersaoResponse"/>
  <xs:complexType name="retornaVersao">
    <xs:sequence>
      <xs:element name="grupo" type="xs:int"/>
      <xs:element name="complemento" type="xs:string" minOccurs="0"/>
    </xs:sequence>
  </xs:complexType>
  <xs:complexType name="retornaVersaoResponse">
    <xs:sequence>
      <xs:element name="return" type="m:ArquivoItem" minOccurs="0"/>
    </xs:sequence>
  </xs:complexType>
</xs:schema>
)";

// These are sequences: RespostaRetornaVersao has to append the fields in exactly this order.
// Elements without minOccurs="0", such as "id" and "nivelPermissao", must be present in each
// answer that carries their parent.
const char* kEsquemaModelo = R"(<?xml version="1.0" encoding="UTF-8"?>
<xs:schema xmlns:xs="http://www.w3.org/2001/XMLSchema" xmlns:m="{MODELO}" targetNamespace="{MODELO}"
    elementFormDefault="qualified" version="1.0">
  <xs:complexType name="ArquivoCabecalho">
    <xs:sequence>
      <xs:element name="descricao" type="xs:string" minOccurs="0"/>
      <xs:element name="id_arquivo_cabecalho" type="xs:int"/>
      <xs:element name="observacao" type="xs:string" minOccurs="0"/>
    </xs:sequence>
  </xs:complexType>
  <xs:complexType name="Usuario">
    <xs:sequence>
      <xs:element name="funcionario" type="xs:string" minOccurs="0"/>
      <xs:element name="id" type="xs:int"/>
      <xs:element name="login" type="xs:string" minOccurs="0"/>
      <xs:element name="nivelPermissao" type="xs:int"/>
      <xs:element name="password" type="xs:string" minOccurs="0"/>
      <xs:element name="setor" type="xs:string" minOccurs="0"/>
    </xs:sequence>
  </xs:complexType>
  <xs:complexType name="ArquivoItem">
    <xs:sequence>
      <xs:element name="arquivoCabecalho" type="m:ArquivoCabecalho" minOccurs="0"/>
      <xs:element name="complemento" type="xs:string" minOccurs="0"/>
      <xs:element name="data_alteracao" type="xs:dateTime" minOccurs="0"/>
      <xs:element name="extensao" type="xs:string" minOccurs="0"/>
      <xs:element name="id_arquivo_item" type="xs:int"/>
      <xs:element name="local_arquivo" type="xs:string" minOccurs="0"/>
      <xs:element name="nome" type="xs:string" minOccurs="0"/>
      <xs:element name="usuario" type="m:Usuario" minOccurs="0"/>
      <xs:element name="versao" type="xs:string" minOccurs="0"/>
    </xs:sequence>
  </xs:complexType>
</xs:schema>
)";

}  // namespace

std::string WsdlServicoVersoes(const TOpcoesVersoesd& opcoes, const std::string& enderecoServico) {
  return Preenche(kWsdl, opcoes, enderecoServico);
}

std::string EsquemaServico(const TOpcoesVersoesd& opcoes, const std::string& enderecoServico) {
  return Preenche(kEsquemaServico, opcoes, enderecoServico);
}

// This template has no address mark, so an empty address is enough.
std::string EsquemaModelo(const TOpcoesVersoesd& opcoes) { return Preenche(kEsquemaModelo, opcoes, ""); }

std::string RespostaRetornaVersao(const TOpcoesVersoesd& opcoes, TArquivoPublicacoes& publicacoes,
                                  const std::string& pedido, int& status, TLogArquivo& log) {
  // Set first so that every early return of a Fault leaves with 500, the status SOAP 1.1
  // prescribes for faults over HTTP; it becomes 200 only once a normal answer is certain.
  status = 500;
  pugi::xml_document lido;
  if (!lido.load_buffer(pedido.data(), pedido.size())) return Fault("Client", "Pedido SOAP ilegível.");
  pugi::xml_node corpo;
  // Matching the end of the name accepts any prefix the client chose, such as "soapenv:Body". If
  // there is no such element, `corpo` stays a null node; pugixml gives null nodes and empty names
  // from it, so the request ends in the unknown-operation Fault below.
  for (pugi::xml_node filho : lido.document_element().children())
    if (std::string(filho.name()).ends_with("Body")) corpo = filho;
  // The first child may be text, so the loop moves on to the first real element.
  pugi::xml_node operacao = corpo.first_child();
  while (operacao && operacao.type() != pugi::node_element) operacao = operacao.next_sibling();
  const std::string nomeOperacao = operacao.name();
  if (nomeOperacao != "retornaVersao" && !nomeOperacao.ends_with(":retornaVersao")) {
    return Fault("Client", "Operação desconhecida: " + (nomeOperacao.empty() ? "(nenhuma)" : nomeOperacao) + ".");
  }
  const std::optional<int> grupo = TryStrToInt(TextoDe(operacao, "grupo").value_or(""));
  if (!grupo) return Fault("Client", "retornaVersao sem um grupo numérico.");
  // A missing complement and an empty one are the same request, and find a publication whose
  // complement is empty.
  const std::string complemento = TextoDe(operacao, "complemento").value_or("");

  const std::optional<TPublicacao> publicacao = publicacoes.Procura(*grupo, complemento);
  log.Info("versoesd", "retornaVersao(" + std::to_string(*grupo) + ", " + complemento +
                           "): " + (publicacao ? publicacao->Versao + " " + publicacao->Nome : "nada publicado") + ".");
  // Tested before the status changes, so a configured failure goes out with 500 like the other
  // faults.
  if (publicacao && !publicacao->Falha.empty()) return Fault("Server", publicacao->Falha);

  status = 200;
  pugi::xml_document documento;
  pugi::xml_node resposta = NovoEnvelope(documento).append_child("s:retornaVersaoResponse");
  // The namespaces go in unescaped here, unlike in the templates, because pugixml escapes
  // attribute values itself when saving.
  resposta.append_attribute("xmlns:s") = opcoes.NamespaceServico.c_str();
  resposta.append_attribute("xmlns:m") = opcoes.NamespaceModelo.c_str();
  // Nothing published is not an error: the answer is 200 with an empty retornaVersaoResponse.
  if (!publicacao) return ParaTexto(documento);
  pugi::xml_node item = resposta.append_child("s:return");
  pugi::xml_node cabecalho = item.append_child("m:arquivoCabecalho");
  Campo(cabecalho, "descricao", publicacao->Descricao);
  Campo(cabecalho, "id_arquivo_cabecalho", std::to_string(publicacao->IdArquivoCabecalho));
  Campo(cabecalho, "observacao", publicacao->Observacao);
  Campo(item, "complemento", publicacao->Complemento);
  // An empty text is no valid xs:dateTime, so the optional element is left out; the string fields
  // can be sent empty.
  if (!publicacao->DataAlteracao.empty()) Campo(item, "data_alteracao", publicacao->DataAlteracao);
  Campo(item, "extensao", publicacao->Extensao);
  Campo(item, "id_arquivo_item", std::to_string(publicacao->IdArquivoItem));
  Campo(item, "local_arquivo", publicacao->LocalArquivo);
  Campo(item, "nome", publicacao->Nome);
  pugi::xml_node usuario = item.append_child("m:usuario");
  Campo(usuario, "funcionario", publicacao->Funcionario);
  // The schema requires this integer and "nivelPermissao" below, but a publication holds neither,
  // so both are a constant 0.
  Campo(usuario, "id", "0");
  Campo(usuario, "login", publicacao->Login);
  Campo(usuario, "nivelPermissao", "0");
  Campo(item, "versao", publicacao->Versao);
  return ParaTexto(documento);
}

void ConfiguraServicoVersoes(httplib::Server& servidor, const TOpcoesVersoesd& opcoes, TArquivoPublicacoes& publicacoes,
                             const std::string& enderecoServico, TLogArquivo& log) {
  // Options and address are copied into the handler, so the caller's own variables may go away
  // after this call.
  servidor.Get(kCaminhoServico, [opcoes, enderecoServico](const httplib::Request& pedido, httplib::Response& resposta) {
    // Only the presence of the parameter counts, so "?wsdl" needs no value; it is also tested
    // before "xsd" and wins when both are given.
    if (pedido.has_param("wsdl")) {
      resposta.set_content(WsdlServicoVersoes(opcoes, enderecoServico), kTipoXml);
    } else if (pedido.get_param_value("xsd") == "1") {
      resposta.set_content(EsquemaServico(opcoes, enderecoServico), kTipoXml);
    } else if (pedido.get_param_value("xsd") == "2") {
      resposta.set_content(EsquemaModelo(opcoes), kTipoXml);
    } else {
      resposta.status = 404;
      resposta.set_content("Use ?wsdl, ?xsd=1 ou ?xsd=2, ou POST de um pedido SOAP.\n", "text/plain; charset=utf-8");
    }
  });
  // Publications and log are captured by reference and must outlive the server, while the options
  // are copied.
  servidor.Post(kCaminhoServico,
                [opcoes, &publicacoes, &log](const httplib::Request& pedido, httplib::Response& resposta) {
                  int status = 500;
                  const std::string corpo = RespostaRetornaVersao(opcoes, publicacoes, pedido.body, status, log);
                  resposta.status = status;
                  // Faults travel with the same XML content type as answers; only the status tells
                  // them apart at the HTTP level.
                  resposta.set_content(corpo, kTipoXml);
                });
}
