/*
 * Writes the SOAP 1.1 request that asks for a product's version and turns the reply into an
 * ArquivoItem. Element names and namespaces come from the service description passed in, so both
 * directions follow the same contract. A reply is checked from the outside in: envelope, fault,
 * HTTP status, response element, then the item and its nested structures. A failure of the service
 * throws EFalhaServicoVersao, while a valid reply without an item gives a null pointer.
 */
#include "Soap.Envelope.h"

#include <sstream>

#include "foundation/Util.Conversao.h"

namespace {

// Appends an element named `nome` under `pai`, declaring its namespace when `pai` is not already
// in it; an unqualified name resets the default namespace only if one is in scope (none is here).
pugi::xml_node AcrescentaElemento(pugi::xml_node pai, const TNomeXml& nome, const std::string& prefixo) {
  if (nome.Namespace.empty()) return pai.append_child(nome.Local.c_str());
  // The prefix is looked up from the parent, so an element must be attached to the tree before its
  // children are added. Children in the request's own namespace then reuse ns1 without a second
  // declaration.
  if (NamespaceDoPrefixo(pai, prefixo) == nome.Namespace) return pai.append_child((prefixo + ":" + nome.Local).c_str());
  pugi::xml_node elemento = pai.append_child((prefixo + ":" + nome.Local).c_str());
  // If the parent binds the same prefix to another namespace, this declaration overrides it for
  // this element and its descendants only.
  elemento.append_attribute(("xmlns:" + prefixo).c_str()) = nome.Namespace.c_str();
  return elemento;
}

// In pugixml the text of a null node is an empty string, so a missing field and an empty one look
// the same to the caller.
std::string Texto(pugi::xml_node pai, const TEstruturaXml& estrutura, const char* campo) {
  return Filho(pai, {estrutura.NamespaceDe(campo), campo}).text().get();
}

// Carried fields that nothing uses: a value that does not convert is left at zero rather than
// failing the whole check.
int Inteiro(pugi::xml_node pai, const TEstruturaXml& estrutura, const char* campo) {
  return TryStrToInt(Texto(pai, estrutura, campo)).value_or(0);
}

// xsd:dateTime "2026-12-01T10:00:00[.fff][Z|+hh:mm]" as the wall-clock time written; empty when
// absent or not a date.
std::unique_ptr<TDateTime> DataHora(const std::string& texto) {
  TDateParts partes;
  char separador = 0;
  std::istringstream entrada(texto);
  // The separators are consumed but not compared. Reading ends at the seconds, which is why a
  // fraction or an offset has no effect.
  entrada >> partes.Year >> separador >> partes.Month >> separador >> partes.Day >> separador >> partes.Hour >>
      separador >> partes.Minute >> separador >> partes.Second;
  // Well-formed numbers may still be out of range: month 13 is read without error and is turned
  // down by the date check, giving a null pointer.
  if (entrada.fail() || !IsValidDate(partes.Year, partes.Month, partes.Day) ||
      !IsValidTime(partes.Hour, partes.Minute, partes.Second, 0)) {
    return nullptr;
  }
  return std::make_unique<TDateTime>(EncodeDateTime(partes));
}

const TEstruturaXml& Aninhada(const TEstruturaXml& estrutura, const char* campo) {
  // Static because a reference is returned: a structure with no description for the field still
  // gets an object that outlives the call.
  static const TEstruturaXml kVazia;
  const auto achada = estrutura.Aninhadas.find(campo);
  return achada == estrutura.Aninhadas.end() ? kVazia : *achada->second;
}

// The prefix must resolve to the XSI namespace, whatever it is called; a plain "nil" attribute
// does not count. "true" and "1" are the two ways XML Schema writes a true boolean. The first
// matching attribute decides.
bool Nulo(pugi::xml_node elemento) {
  for (pugi::xml_attribute atributo : elemento.attributes()) {
    const std::string nome = atributo.name();
    if (ParteLocal(nome) == "nil" && nome.find(':') != std::string::npos &&
        NamespaceDoPrefixo(elemento, nome.substr(0, nome.find(':'))) == kNamespaceXsi) {
      return std::string(atributo.value()) == "true" || std::string(atributo.value()) == "1";
    }
  }
  return false;
}

// arquivoCabecalho and usuario stay null when their element is absent or marked nil, so users of
// the item must test them before reading. The plain fields fall back to empty text or zero
// instead.
std::unique_ptr<ArquivoItem> LeItem(pugi::xml_node no, const TEstruturaXml& campos) {
  auto item = std::make_unique<ArquivoItem>();
  if (const pugi::xml_node cabecalho = Filho(no, {campos.NamespaceDe("arquivoCabecalho"), "arquivoCabecalho"});
      cabecalho && !Nulo(cabecalho)) {
    // Nested fields are looked up with the nested structure's own namespaces, which may differ
    // from those of the item.
    const TEstruturaXml& estrutura = Aninhada(campos, "arquivoCabecalho");
    item->arquivoCabecalho = std::make_unique<ArquivoCabecalho>();
    item->arquivoCabecalho->descricao = Texto(cabecalho, estrutura, "descricao");
    item->arquivoCabecalho->id_arquivo_cabecalho = Inteiro(cabecalho, estrutura, "id_arquivo_cabecalho");
    item->arquivoCabecalho->observacao = Texto(cabecalho, estrutura, "observacao");
  }
  item->complemento = Texto(no, campos, "complemento");
  item->data_alteracao = DataHora(Texto(no, campos, "data_alteracao"));
  item->extensao = Texto(no, campos, "extensao");
  item->id_arquivo_item = Inteiro(no, campos, "id_arquivo_item");
  item->local_arquivo = Texto(no, campos, "local_arquivo");
  item->nome = Texto(no, campos, "nome");
  if (const pugi::xml_node usuario = Filho(no, {campos.NamespaceDe("usuario"), "usuario"}); usuario && !Nulo(usuario)) {
    const TEstruturaXml& estrutura = Aninhada(campos, "usuario");
    item->usuario = std::make_unique<Usuario>();
    item->usuario->funcionario = Texto(usuario, estrutura, "funcionario");
    item->usuario->id = Inteiro(usuario, estrutura, "id");
    item->usuario->login = Texto(usuario, estrutura, "login");
    item->usuario->nivelPermissao = Inteiro(usuario, estrutura, "nivelPermissao");
    item->usuario->password = Texto(usuario, estrutura, "password");
    item->usuario->setor = Texto(usuario, estrutura, "setor");
  }
  item->versao = Texto(no, campos, "versao");
  return item;
}

}  // namespace

// Group and complement are written in that order, as children of the request element. pugixml
// escapes the complement when saving, so characters special to XML may be passed as they are.
std::string MontaPedidoRetornaVersao(const TDescricaoServico& descricao, int grupo, const std::string& complemento) {
  pugi::xml_document documento;
  pugi::xml_node declaracao = documento.append_child(pugi::node_declaration);
  declaracao.append_attribute("version") = "1.0";
  declaracao.append_attribute("encoding") = "UTF-8";
  pugi::xml_node envelope = documento.append_child("soapenv:Envelope");
  envelope.append_attribute("xmlns:soapenv") = kNamespaceEnvelope;
  pugi::xml_node corpo = envelope.append_child("soapenv:Body");
  pugi::xml_node pedido = AcrescentaElemento(corpo, descricao.Pedido, "ns1");
  AcrescentaElemento(pedido, descricao.Grupo, "ns1").text() = grupo;
  AcrescentaElemento(pedido, descricao.Complemento, "ns1").text() = complemento.c_str();
  std::ostringstream texto;
  // Raw format adds no indentation or line breaks between the elements.
  documento.save(texto, "", pugi::format_raw);
  return texto.str();
}

// The order of the checks decides which message the caller gets, from the most specific cause
// available to the most general. A null pointer is not a failure: the service answered properly
// and had no item.
std::unique_ptr<ArquivoItem> LeRespostaRetornaVersao(const TDescricaoServico& descricao, long statusHttp,
                                                     const std::string& corpo) {
  const std::string origem = "O serviço de versões (" + descricao.Endpoint + ")";
  pugi::xml_document documento;
  const pugi::xml_parse_result lido = documento.load_buffer(corpo.data(), corpo.size());
  const pugi::xml_node envelope = documento.document_element();
  const pugi::xml_node conteudo = PrimeiroElemento(Filho(envelope, {kNamespaceEnvelope, "Body"}));
  // Parsing errors are tested only here, together with the structure, because pugixml lookups on
  // an empty document give null nodes instead of failing.
  if (!lido || NomeDoElemento(envelope) != TNomeXml{kNamespaceEnvelope, "Envelope"} || !conteudo) {
    // When the body is no envelope, such as an HTML error page, the HTTP status says more than a
    // parsing message, so it takes precedence.
    if (statusHttp != 200) throw EFalhaServicoVersao(origem + " respondeu HTTP " + std::to_string(statusHttp));
    throw EFalhaServicoVersao(origem + " respondeu algo que não é um envelope SOAP 1.1" +
                              (lido ? std::string() : std::string(" (") + lido.description() + ")"));
  }
  // Comes before the status test because SOAP 1.1 sends faults with HTTP 500; the other order
  // would lose the service's own faultstring.
  if (NomeDoElemento(conteudo) == TNomeXml{kNamespaceEnvelope, "Fault"}) {
    const std::string motivo = conteudo.child("faultstring").text().get();  // unqualified in SOAP 1.1
    throw EFalhaServicoVersao(motivo.empty() ? origem + " respondeu um SOAP Fault sem faultstring" : motivo);
  }
  // Reached with a proper envelope that is not a fault; a status other than 200 still rejects it,
  // whatever the body holds.
  if (statusHttp != 200) throw EFalhaServicoVersao(origem + " respondeu HTTP " + std::to_string(statusHttp));
  if (NomeDoElemento(conteudo) != descricao.Resposta) {
    throw EFalhaServicoVersao(origem + " respondeu " + NomeDoElemento(conteudo).Texto() + " em vez de " +
                              descricao.Resposta.Texto());
  }
  const pugi::xml_node item = Filho(conteudo, descricao.Item);
  if (!item || Nulo(item)) return nullptr;
  return LeItem(item, descricao.CamposItem);
}
