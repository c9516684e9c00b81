#pragma once

#include <map>
#include <memory>
#include <string>

#include "Soap.Xml.h"
#include "update/WebServiceIntegrador1.h"

// The element names of one complex type's children, by local name, each with its namespace
// ("" when unqualified) and, for a child of complex type, the names of its own children.
struct TEstruturaXml {
  std::map<std::string, std::string> NamespaceDosCampos;
  std::map<std::string, std::shared_ptr<TEstruturaXml>> Aninhadas;

  std::string NamespaceDe(const std::string& campo) const;
};

// What the client needs to speak to the service: where to post and the XML names of the
// document/literal messages of retornaVersao.
struct TDescricaoServico {
  std::string Endpoint;
  TNomeXml Pedido;  // the request's wrapper element
  TNomeXml Grupo;   // its children
  TNomeXml Complemento;
  TNomeXml Resposta;         // the answer's wrapper element
  TNomeXml Item;             // its child that carries the ArquivoItem
  TEstruturaXml CamposItem;  // the ArquivoItem's children, and those of its nested objects
};

// Without a WSDL: the names a generated service uses by default ("retornaVersao",
// "retornaVersaoResponse" in the service namespace, "return", unqualified children).
TDescricaoServico DescricaoPadrao(const std::string& endpoint, const TOpcoesServicoVersao& opcoes);

// Reads the WSDL at `enderecoWsdl` and every schema it brings in (inline, xsd:import and
// xsd:include with schemaLocation): the endpoint of service "WebServiceIntegradorService" port
// "WebServiceIntegrador", and the names of retornaVersao's messages. A namespace given in
// `opcoes` must match the WSDL's. Raises EFalhaServicoVersao saying what is missing or wrong.
TDescricaoServico LeDescricaoWsdl(const std::string& enderecoWsdl, const TOpcoesServicoVersao& opcoes);
