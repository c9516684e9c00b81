#pragma once

#include <pugixml.hpp>

#include <string>

// An XML name with its namespace resolved; an empty namespace is an unqualified name.
struct TNomeXml {
  std::string Namespace;
  std::string Local;

  bool operator==(const TNomeXml&) const = default;
  // "{namespace}local", for messages.
  std::string Texto() const;
};

constexpr const char* kNamespaceXsd = "http://www.w3.org/2001/XMLSchema";
constexpr const char* kNamespaceXsi = "http://www.w3.org/2001/XMLSchema-instance";
constexpr const char* kNamespaceWsdl = "http://schemas.xmlsoap.org/wsdl/";
constexpr const char* kNamespaceWsdlSoap = "http://schemas.xmlsoap.org/wsdl/soap/";
constexpr const char* kNamespaceEnvelope = "http://schemas.xmlsoap.org/soap/envelope/";

// pugixml knows no namespaces: these resolve prefixes through the xmlns declarations in scope.

// The local part of a prefixed name ("tns:x" gives "x").
std::string ParteLocal(const std::string& nome);

// The namespace bound to `prefixo` ("" for the default namespace) where `no` stands.
std::string NamespaceDoPrefixo(pugi::xml_node no, const std::string& prefixo);

// The element's own name with its namespace.
TNomeXml NomeDoElemento(pugi::xml_node elemento);

// A QName written in an attribute value ("tns:retornaVersao"), resolved where `no` stands.
TNomeXml ResolveQName(pugi::xml_node no, const std::string& valor);

// The first child element named `nome`, or an empty node.
pugi::xml_node Filho(pugi::xml_node pai, const TNomeXml& nome);

// The first child element, whatever its name, or an empty node.
pugi::xml_node PrimeiroElemento(pugi::xml_node pai);
