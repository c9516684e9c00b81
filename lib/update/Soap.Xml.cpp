/*
 * Gives pugixml nodes namespace-aware names, so that documents using different prefixes for one
 * namespace compare equal. A name is split at its first colon, its prefix is looked up from the
 * node towards the root, and the resulting pair is what Filho compares.
 */
#include "Soap.Xml.h"

std::string TNomeXml::Texto() const { return Namespace.empty() ? Local : "{" + Namespace + "}" + Local; }

std::string ParteLocal(const std::string& nome) {
  const std::size_t doisPontos = nome.find(':');
  return doisPontos == std::string::npos ? nome : nome.substr(doisPontos + 1);
}

std::string NamespaceDoPrefixo(pugi::xml_node no, const std::string& prefixo) {
  // This prefix is bound by the XML standard without a declaration, so the walk below would not
  // find it.
  if (prefixo == "xml") return "http://www.w3.org/XML/1998/namespace";
  const std::string atributo = prefixo.empty() ? "xmlns" : "xmlns:" + prefixo;
  for (pugi::xml_node atual = no; atual; atual = atual.parent()) {
    // The nearest declaration wins, even an empty one: xmlns="" puts the names below it back in no
    // namespace.
    if (const pugi::xml_attribute declaracao = atual.attribute(atributo.c_str())) return declaracao.value();
  }
  return "";
}

namespace {

TNomeXml Resolve(pugi::xml_node no, const std::string& nome) {
  const std::size_t doisPontos = nome.find(':');
  if (doisPontos == std::string::npos) return {NamespaceDoPrefixo(no, ""), nome};
  return {NamespaceDoPrefixo(no, nome.substr(0, doisPontos)), nome.substr(doisPontos + 1)};
}

}  // namespace

TNomeXml NomeDoElemento(pugi::xml_node elemento) { return Resolve(elemento, elemento.name()); }

TNomeXml ResolveQName(pugi::xml_node no, const std::string& valor) { return Resolve(no, valor); }

pugi::xml_node Filho(pugi::xml_node pai, const TNomeXml& nome) {
  for (pugi::xml_node filho = pai.first_child(); filho; filho = filho.next_sibling()) {
    // The local part is compared first, which spares non-matching children the walk up the tree.
    if (filho.type() == pugi::node_element && ParteLocal(filho.name()) == nome.Local && NomeDoElemento(filho) == nome) {
      return filho;
    }
  }
  return {};
}

pugi::xml_node PrimeiroElemento(pugi::xml_node pai) {
  for (pugi::xml_node filho = pai.first_child(); filho; filho = filho.next_sibling()) {
    if (filho.type() == pugi::node_element) return filho;
  }
  return {};
}
