/*
 * Turns a WSDL 1.1 document into the endpoint and XML names needed to call retornaVersao, or fills
 * in fixed default names when no WSDL is used. TLeitorWsdl loads the document, gathers the schemas
 * it holds or points to, and then follows service, port, binding, portType, operation, message and
 * element in turn. The schemas have to be gathered first, because element and type lookups search
 * that list. The nodes belong to documents the reader owns, so the result carries only copied
 * strings.
 */
#include "Wsdl.Descricao.h"

#include <functional>
#include <algorithm>
#include <deque>
#include <set>
#include <vector>

#include "Soap.Http.h"

namespace {

constexpr const char* kServico = "WebServiceIntegradorService";
constexpr const char* kPorta = "WebServiceIntegrador";
constexpr const char* kOperacao = "retornaVersao";
constexpr int kProfundidadeMaxima = 4;  // ArquivoItem → its nested objects; a cycle of types stops here

// The path of an address with its "." and ".." segments worked out, so that one document reached
// by two spellings is read once.
std::string SemSegmentosDePonto(const std::string& endereco) {
  const std::size_t inicioHost = endereco.find("://");
  // The search starts after "://", so the slashes of the scheme are not taken for the path;
  // without a scheme it starts at the first character.
  const std::size_t inicioCaminho = endereco.find('/', inicioHost == std::string::npos ? 0 : inicioHost + 3);
  if (inicioCaminho == std::string::npos) return endereco;
  // The query is kept out of the segments, so a "/" or ".." inside it stays as written. Without a
  // "?" this is the end of the address.
  const std::size_t inicioConsulta = std::min(endereco.find('?', inicioCaminho), endereco.size());
  std::vector<std::string> segmentos;
  std::size_t inicio = inicioCaminho + 1;
  for (;;) {
    const std::size_t fim = std::min(endereco.find('/', inicio), inicioConsulta);
    const std::string segmento = endereco.substr(inicio, fim - inicio);
    if (segmento == "..") {
      // A ".." with no segment left to remove is dropped, so the path cannot climb above the host.
      if (!segmentos.empty()) segmentos.pop_back();
    } else if (segmento != ".") {
      segmentos.push_back(segmento);
    }
    if (fim >= inicioConsulta) {
      if (segmento == "." || segmento == "..") segmentos.emplace_back();  // "a/.." names the folder "a/"
      break;
    }
    inicio = fim + 1;
  }
  std::string caminho;
  for (const std::string& segmento : segmentos) caminho += "/" + segmento;
  return endereco.substr(0, inicioCaminho) + caminho + endereco.substr(inicioConsulta);
}

// "http://h:1/a/b?wsdl" + "?xsd=1", "/x", "c.xsd", "../c.xsd" or an absolute address.
std::string ResolveEndereco(const std::string& base, const std::string& relativo) {
  if (relativo.find("://") != std::string::npos) return SemSegmentosDePonto(relativo);
  const std::string semConsulta = base.substr(0, base.find('?'));
  if (relativo.starts_with("?")) return semConsulta + relativo;
  const std::size_t inicioHost = base.find("://");
  const std::size_t inicioCaminho = base.find('/', inicioHost == std::string::npos ? 0 : inicioHost + 3);
  if (relativo.starts_with("/")) return SemSegmentosDePonto(base.substr(0, inicioCaminho) + relativo);
  return SemSegmentosDePonto(semConsulta.substr(0, semConsulta.rfind('/') + 1) + relativo);
}

// The node type rules out text and comments, and the local name is compared before the namespace,
// whose resolution has to walk up the tree.
bool EhXsd(pugi::xml_node no, const char* local) {
  return no.type() == pugi::node_element && ParteLocal(no.name()) == local &&
         NomeDoElemento(no).Namespace == kNamespaceXsd;
}

bool EhWsdl(pugi::xml_node no, const char* local) {
  return no.type() == pugi::node_element && ParteLocal(no.name()) == local &&
         NomeDoElemento(no).Namespace == kNamespaceWsdl;
}

// The child of `pai` of that WSDL kind whose "name" is `nome`, or an empty node.
pugi::xml_node FilhoWsdlChamado(pugi::xml_node pai, const char* tipo, const std::string& nome) {
  // An empty `pai` has no children and so gives an empty node. Le relies on this when the portType
  // is missing: the search for the operation then fails and reports it.
  for (pugi::xml_node filho : pai.children())
    if (EhWsdl(filho, tipo) && nome == filho.attribute("name").value()) return filho;
  return {};
}

// A schema element with the two settings that decide the names of what it declares: its target
// namespace, possibly inherited through an include, and whether local elements carry that
// namespace by default.
struct TEsquema {
  pugi::xml_node No;
  std::string Namespace;
  bool Qualificado = false;
};

// A child element declared by a complex type, with the schema that declared it.
struct TCampoDeclarado {
  TNomeXml Nome;
  // For a field written as a ref, this is the global element it points to, and Esquema is the
  // schema holding that element.
  pugi::xml_node Declaracao;
  const TEsquema* Esquema = nullptr;
};

// Le fills the lists of documents and schemas, and the const methods search them. Nothing clears
// those lists, so one object serves one read. Nodes and TEsquema pointers lead into its members
// and must not be used after it is gone.
class TLeitorWsdl {
 public:
  TLeitorWsdl(std::string endereco, std::uint64_t tamanhoMaximo)
      : vEndereco(std::move(endereco)), vTamanhoMaximo(tamanhoMaximo) {
    // The WSDL counts as visited from the start, so a schema location that resolves to this same
    // address does not fetch it again.
    vVisitados.insert(vEndereco);
  }

  TDescricaoServico Le(const TOpcoesServicoVersao& opcoes) {
    const pugi::xml_node definicoes = Carrega(vEndereco, "o WSDL");
    if (!EhWsdl(definicoes, "definitions")) Falha("o documento não é um WSDL 1.1 (falta wsdl:definitions)");
    // Inline schemas inherit no namespace, and their relative locations are resolved against the
    // address of the WSDL.
    for (pugi::xml_node tipos : definicoes.children())
      if (EhWsdl(tipos, "types"))
        for (pugi::xml_node esquema : tipos.children())
          if (EhXsd(esquema, "schema")) ColetaEsquema(esquema, vEndereco, "");

    TDescricaoServico descricao;
    const pugi::xml_node servico = FilhoWsdlChamado(definicoes, "service", kServico);
    if (!servico) Falha(std::string("não declara o serviço ") + kServico);
    const pugi::xml_node porta = FilhoWsdlChamado(servico, "port", kPorta);
    if (!porta) Falha(std::string("o serviço ") + kServico + " não tem a porta " + kPorta);
    const pugi::xml_node endereco = Filho(porta, {kNamespaceWsdlSoap, "address"});
    descricao.Endpoint = endereco.attribute("location").value();
    // A missing soap:address, a missing location and an empty one all arrive here as an empty
    // string, since pugixml gives empty values for null nodes and attributes.
    if (descricao.Endpoint.empty()) Falha(std::string("a porta ") + kPorta + " não tem soap:address com location");

    const TNomeXml nomeVinculo = ResolveQName(porta, porta.attribute("binding").value());
    const pugi::xml_node vinculo = FilhoWsdlChamado(definicoes, "binding", nomeVinculo.Local);
    if (!vinculo) Falha("não declara o binding " + nomeVinculo.Local);
    // A missing style attribute counts as "document", and so does a missing soap:binding element;
    // another style is refused because the messages are read as document/literal.
    if (const pugi::xml_node soap = Filho(vinculo, {kNamespaceWsdlSoap, "binding"});
        std::string(soap.attribute("style").as_string("document")) != "document") {
      Falha("o binding " + nomeVinculo.Local + " não é document/literal");
    }
    const TNomeXml nomeTipoPorta = ResolveQName(vinculo, vinculo.attribute("type").value());
    const pugi::xml_node tipoPorta = FilhoWsdlChamado(definicoes, "portType", nomeTipoPorta.Local);
    const pugi::xml_node operacao = FilhoWsdlChamado(tipoPorta, "operation", kOperacao);
    if (!operacao) Falha(std::string("não declara a operação ") + kOperacao);

    // Both calls return a node together with the schema that declares it, as the namespace and the
    // default qualification come from the schema and not from the element.
    const auto [pedido, esquemaPedido] = ElementoDaMensagem(definicoes, operacao, "input");
    const auto [resposta, esquemaResposta] = ElementoDaMensagem(definicoes, operacao, "output");
    descricao.Pedido = NomeGlobal(pedido, *esquemaPedido);
    descricao.Resposta = NomeGlobal(resposta, *esquemaResposta);
    ConfereNamespace(opcoes.NamespaceServico, descricao.Pedido.Namespace, "NAMESPACE_SERVICO");

    const std::vector<TCampoDeclarado> parametros = CamposDoElemento(pedido, *esquemaPedido);
    descricao.Grupo = CampoChamado(parametros, "grupo", descricao.Pedido).Nome;
    descricao.Complemento = CampoChamado(parametros, "complemento", descricao.Pedido).Nome;

    const std::vector<TCampoDeclarado> resultado = CamposDoElemento(resposta, *esquemaResposta);
    if (resultado.empty()) Falha("a resposta " + descricao.Resposta.Texto() + " não declara o elemento do resultado");
    // The name of the result is not fixed in advance: the first child the answer declares is
    // taken, whatever it is called.
    descricao.Item = resultado.front().Nome;
    const TEsquema* esquemaItem = nullptr;
    const pugi::xml_node tipoItem =
        TipoDoElemento(resultado.front().Declaracao, *resultado.front().Esquema, esquemaItem);
    // The pointer esquemaItem is set only when a type was found, so this test has to come before
    // it is dereferenced.
    if (!tipoItem) Falha("o resultado " + descricao.Item.Texto() + " não é de um tipo complexo (ArquivoItem)");
    ConfereNamespace(opcoes.NamespaceModelo, esquemaItem->Namespace, "NAMESPACE_MODELO");
    descricao.CamposItem = Estrutura(tipoItem, *esquemaItem, 0);
    return descricao;
  }

 private:
  // Being noreturn, it lets methods that return a value end in a call to it without a return
  // statement.
  [[noreturn]] void Falha(const std::string& motivo) const {
    throw EFalhaServicoVersao("WSDL do serviço de versões (" + vEndereco + "): " + motivo);
  }

  // An empty configured namespace accepts whatever the WSDL uses; a given one must match it
  // character by character.
  void ConfereNamespace(const std::string& configurado, const std::string& doWsdl, const char* chave) const {
    if (!configurado.empty() && configurado != doWsdl) {
      Falha("usa o namespace " + doWsdl + ", mas Implantacao.ini [ATUALIZACAO] " + chave + " é " + configurado);
    }
  }

  // Fetches and parses one document; its root element.
  pugi::xml_node Carrega(const std::string& endereco, const std::string& oQue) {
    // The size limit holds for each document separately, not for the WSDL and its schemas
    // together.
    const TRespostaHttp resposta = HttpGet(endereco, vTamanhoMaximo);
    if (resposta.Status != 200) {
      Falha("não foi possível ler " + oQue + " em " + endereco + ": HTTP " + std::to_string(resposta.Status));
    }
    auto documento = std::make_unique<pugi::xml_document>();
    const pugi::xml_parse_result lido = documento->load_buffer(resposta.Corpo.data(), resposta.Corpo.size());
    if (!lido) {
      Falha(oQue + " em " + endereco + " não é um XML válido (" + lido.description() + ", posição " +
            std::to_string(lido.offset) + ")");
    }
    // The nodes handed out point into the document, so it is kept as long as the reader. The
    // response may go at the end of this method, since load_buffer parses a copy of its bytes.
    vDocumentos.push_back(std::move(documento));
    return vDocumentos.back()->document_element();
  }

  // Keeps a schema and follows its imports and includes (each address once).
  void ColetaEsquema(pugi::xml_node esquema, const std::string& base, const std::string& namespaceHerdado) {
    // A schema without a targetNamespace takes the one passed in: an include passes that of the
    // including schema, while an import passes "".
    const pugi::xml_attribute alvo = esquema.attribute("targetNamespace");
    vEsquemas.push_back({esquema, alvo ? alvo.value() : namespaceHerdado,
                         std::string(esquema.attribute("elementFormDefault").value()) == "qualified"});
    // Taken before the loop, because the recursive calls append to vEsquemas and back() would then
    // be another schema.
    const std::string namespaceDoEsquema = vEsquemas.back().Namespace;
    for (pugi::xml_node filho : esquema.children()) {
      const bool inclui = EhXsd(filho, "include");
      if (!inclui && !EhXsd(filho, "import")) continue;
      const std::string local = filho.attribute("schemaLocation").value();
      // An import may name a namespace without saying where its schema is; there is nothing to
      // fetch then.
      if (local.empty()) continue;
      const std::string endereco = ResolveEndereco(base, local);
      // The address is recorded before the document is loaded, which ends the recursion when two
      // schemas import each other.
      if (!vVisitados.insert(endereco).second) continue;
      const pugi::xml_node trazido = Carrega(endereco, "o esquema");
      if (!EhXsd(trazido, "schema")) Falha(endereco + " não é um esquema XML (xsd:schema)");
      ColetaEsquema(trazido, endereco, inclui ? namespaceDoEsquema : "");
    }
  }

  // The global element a message part names, with its schema.
  std::pair<pugi::xml_node, const TEsquema*> ElementoDaMensagem(pugi::xml_node definicoes, pugi::xml_node operacao,
                                                                const char* sentido) {
    pugi::xml_node uso;
    for (pugi::xml_node filho : operacao.children())
      if (EhWsdl(filho, sentido)) uso = filho;
    // An operation without this direction is not tested here: it leads to an empty message name
    // and, with no message so named, to the error below.
    const TNomeXml nomeMensagem = ResolveQName(uso, uso.attribute("message").value());
    const pugi::xml_node mensagem = FilhoWsdlChamado(definicoes, "message", nomeMensagem.Local);
    pugi::xml_node parte;
    // The first part is kept and later ones are ignored.
    for (pugi::xml_node filho : mensagem.children())
      if (EhWsdl(filho, "part")) parte = parte ? parte : filho;
    if (!parte || !parte.attribute("element")) {
      Falha(std::string("a mensagem de ") + (std::string(sentido) == "input" ? "pedido" : "resposta") + " de " +
            kOperacao + " não tem uma parte com element (document/literal)");
    }
    // The prefix is resolved at the part itself, where the name is written, as declarations in
    // scope may differ elsewhere.
    const TNomeXml nome = ResolveQName(parte, parte.attribute("element").value());
    for (const TEsquema& esquema : vEsquemas) {
      if (esquema.Namespace != nome.Namespace) continue;
      for (pugi::xml_node elemento : esquema.No.children())
        if (EhXsd(elemento, "element") && nome.Local == elemento.attribute("name").value()) return {elemento, &esquema};
    }
    Falha("o elemento " + nome.Texto() + " não está declarado em nenhum esquema");
  }

  // A global element is in the target namespace of its schema, whatever elementFormDefault says,
  // so Qualificado plays no role here.
  static TNomeXml NomeGlobal(pugi::xml_node elemento, const TEsquema& esquema) {
    return {esquema.Namespace, elemento.attribute("name").value()};
  }

  // The complex type of an element declaration (inline or named), or an empty node for a simple one.
  pugi::xml_node TipoDoElemento(pugi::xml_node elemento, const TEsquema& esquema,
                                const TEsquema*& esquemaDoTipo) const {
    // An inline complexType is looked for first and wins over a type attribute.
    for (pugi::xml_node filho : elemento.children()) {
      if (EhXsd(filho, "complexType")) {
        esquemaDoTipo = &esquema;
        return filho;
      }
    }
    if (!elemento.attribute("type")) return {};
    return TipoComplexo(ResolveQName(elemento, elemento.attribute("type").value()), esquemaDoTipo);
  }

  // Built-in types such as xsd:string and named simple types give an empty node, because only
  // complexType declarations are searched; callers use this to tell simple from complex.
  // `esquemaDoTipo` is written only on success, so the node must be tested before the pointer is
  // used.
  pugi::xml_node TipoComplexo(const TNomeXml& nome, const TEsquema*& esquemaDoTipo) const {
    for (const TEsquema& esquema : vEsquemas) {
      if (esquema.Namespace != nome.Namespace) continue;
      for (pugi::xml_node tipo : esquema.No.children()) {
        if (EhXsd(tipo, "complexType") && nome.Local == tipo.attribute("name").value()) {
          esquemaDoTipo = &esquema;
          return tipo;
        }
      }
    }
    return {};
  }

  // The child elements a complex type declares, in order, through sequence/all/choice and an
  // extension of a base type.
  void ColetaCampos(pugi::xml_node no, const TEsquema& esquema, std::vector<TCampoDeclarado>& campos,
                    int profundidade) const {
    // This depth counts groups and base types within one type, not nested objects, hence the wider
    // limit: 4 * 4 = 16, so calls at depth 0 to 16 are read. It also ends a type that extends
    // itself.
    if (profundidade > kProfundidadeMaxima * 4) return;
    for (pugi::xml_node filho : no.children()) {
      if (EhXsd(filho, "element")) {
        if (filho.attribute("ref")) {
          // A ref takes the name of the global element, namespace included, so neither form nor
          // the schema default applies to it.
          const TNomeXml nome = ResolveQName(filho, filho.attribute("ref").value());
          for (const TEsquema& outro : vEsquemas)
            for (pugi::xml_node global : outro.No.children())
              if (outro.Namespace == nome.Namespace && EhXsd(global, "element") &&
                  nome.Local == global.attribute("name").value())
                campos.push_back({nome, global, &outro});
          continue;
        }
        const pugi::xml_attribute forma = filho.attribute("form");
        // A form attribute on the element overrides the default of its schema; an unqualified
        // field gets the namespace "".
        const bool qualificado = forma ? std::string(forma.value()) == "qualified" : esquema.Qualificado;
        campos.push_back({{qualificado ? esquema.Namespace : "", filho.attribute("name").value()}, filho, &esquema});
      } else if (EhXsd(filho, "extension")) {
        // The fields of the base type come before those the extension adds, which is the order XML
        // Schema gives them in a document. A base that is not a known complex type adds none.
        const TEsquema* esquemaBase = nullptr;
        if (const pugi::xml_node base =
                TipoComplexo(ResolveQName(filho, filho.attribute("base").value()), esquemaBase)) {
          ColetaCampos(base, *esquemaBase, campos, profundidade + 1);
        }
        ColetaCampos(filho, esquema, campos, profundidade + 1);
      } else if (EhXsd(filho, "sequence") || EhXsd(filho, "all") || EhXsd(filho, "choice") ||
                 EhXsd(filho, "complexContent")) {
        ColetaCampos(filho, esquema, campos, profundidade + 1);
      }
    }
  }

  // An element of simple type gives an empty list, the same as a complex type without child
  // elements.
  std::vector<TCampoDeclarado> CamposDoElemento(pugi::xml_node elemento, const TEsquema& esquema) const {
    const TEsquema* esquemaDoTipo = nullptr;
    const pugi::xml_node tipo = TipoDoElemento(elemento, esquema, esquemaDoTipo);
    std::vector<TCampoDeclarado> campos;
    if (tipo) ColetaCampos(tipo, *esquemaDoTipo, campos, 0);
    return campos;
  }

  // Only the local name is matched; the field returned carries the namespace the schema gives it,
  // which the request has to use.
  TCampoDeclarado CampoChamado(const std::vector<TCampoDeclarado>& campos, const std::string& nome,
                               const TNomeXml& pai) const {
    for (const TCampoDeclarado& campo : campos)
      if (campo.Nome.Local == nome) return campo;
    Falha("o pedido " + pai.Texto() + " não declara o parâmetro " + nome);
  }

  // Describes one type and then, by recursion, the types of its complex fields. The item is at
  // depth 0 and its nested objects go down to depth 4, where field names are still recorded but
  // nothing further is nested. A type that contains itself therefore ends there.
  TEstruturaXml Estrutura(pugi::xml_node tipo, const TEsquema& esquema, int profundidade) const {
    TEstruturaXml estrutura;
    std::vector<TCampoDeclarado> campos;
    // The 0 starts the separate count of groups within this type and is unrelated to
    // `profundidade`.
    ColetaCampos(tipo, esquema, campos, 0);
    for (const TCampoDeclarado& campo : campos) {
      // Fields are keyed by local name, so of two with the same one the later declaration stays.
      estrutura.NamespaceDosCampos[campo.Nome.Local] = campo.Nome.Namespace;
      const TEsquema* esquemaDoTipo = nullptr;
      const pugi::xml_node tipoDoCampo = TipoDoElemento(campo.Declaracao, *campo.Esquema, esquemaDoTipo);
      if (tipoDoCampo && profundidade < kProfundidadeMaxima) {
        estrutura.Aninhadas[campo.Nome.Local] =
            std::make_shared<TEstruturaXml>(Estrutura(tipoDoCampo, *esquemaDoTipo, profundidade + 1));
      }
    }
    return estrutura;
  }

  std::string vEndereco;
  std::uint64_t vTamanhoMaximo;
  // Owns the parsed trees behind the nodes in vEsquemas.
  std::vector<std::unique_ptr<pugi::xml_document>> vDocumentos;
  std::deque<TEsquema> vEsquemas;  // a deque: the pointers handed out stay valid
  std::set<std::string> vVisitados;
};

}  // namespace

// An unknown field gives "", just like an unqualified one, so a caller cannot tell the two apart.
std::string TEstruturaXml::NamespaceDe(const std::string& campo) const {
  const auto achado = NamespaceDosCampos.find(campo);
  return achado == NamespaceDosCampos.end() ? "" : achado->second;
}

// The namespaces are taken from the options unchecked. CamposItem stays empty, so NamespaceDe
// answers "" for its fields, which treats them as unqualified.
TDescricaoServico DescricaoPadrao(const std::string& endpoint, const TOpcoesServicoVersao& opcoes) {
  TDescricaoServico descricao;
  descricao.Endpoint = endpoint;
  descricao.Pedido = {opcoes.NamespaceServico, kOperacao};
  descricao.Grupo = {"", "grupo"};
  descricao.Complemento = {"", "complemento"};
  descricao.Resposta = {opcoes.NamespaceServico, std::string(kOperacao) + "Response"};
  descricao.Item = {"", "return"};
  return descricao;
}

TDescricaoServico LeDescricaoWsdl(const std::string& enderecoWsdl, const TOpcoesServicoVersao& opcoes) {
  // The reader and its documents are destroyed at the end of this statement; the description is
  // unaffected, as it holds its own strings.
  return TLeitorWsdl(enderecoWsdl, opcoes.TamanhoMaximoResposta).Le(opcoes);
}
