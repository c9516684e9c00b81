/*
 * Turns a client and a request into what is sent: MontaCorpo chooses the body and its content
 * type, and LinhasDeCabecalho takes that type and produces the header lines. Client parameters
 * come before request parameters in both.
 */
#include "Rest.Cliente.Pedido.h"

#include "foundation/Util.Exception.h"

namespace {

// The client's parameters of that kind, then the request's, each list in the order added.
template <class F>
void ParaCadaParametro(const TRESTClient& pCliente, const TRESTRequest& pPedido, TRESTRequestParameterKind pTipo,
                       F pAcao) {
  for (const auto* lista : {&pCliente.Params(), &pPedido.Params()})
    for (const TRESTRequestParameter& parametro : *lista)
      if (parametro.Kind == pTipo) pAcao(parametro);
}

// A header value that carries a line break would smuggle further headers into the request.
void ValidaCabecalho(const TRESTRequestParameter& pCabecalho) {
  // A colon is refused only in the name, where it would end the name early; values may contain
  // one, as in a URL.
  if (pCabecalho.Name.find_first_of("\r\n:") != std::string::npos ||
      pCabecalho.Value.find_first_of("\r\n") != std::string::npos)
    throw Exception("Cabeçalho HTTP inválido: " + pCabecalho.Name);
}

}  // namespace

TCorpoPedido MontaCorpo(const TRESTClient& pCliente, const TRESTRequest& pPedido) {
  // HasBody is asked instead of testing the text, so an empty body that was added still wins over
  // the form fields.
  if (pPedido.HasBody())
    return {pPedido.Body(), pPedido.BodyContentType().empty() ? pCliente.ContentType() : pPedido.BodyContentType()};
  TCorpoPedido corpo{"", pCliente.ContentType()};
  ParaCadaParametro(pCliente, pPedido, TRESTRequestParameterKind::GetOrPost, [&](const TRESTRequestParameter& campo) {
    // Fields a=1 and b="x y" give "a=1&b=x%20y". With no fields, text and possibly type stay
    // empty.
    if (!corpo.Texto.empty()) corpo.Texto += '&';
    corpo.Texto += CodificaFormulario(campo.Name) + '=' + CodificaFormulario(campo.Value);
  });
  if (!corpo.Texto.empty() && corpo.TipoConteudo.empty()) corpo.TipoConteudo = "application/x-www-form-urlencoded";
  return corpo;
}

std::vector<std::string> LinhasDeCabecalho(const TRESTClient& pCliente, const TRESTRequest& pPedido,
                                           const std::string& pTipoConteudo) {
  std::vector<std::string> linhas{"Expect:"};
  if (!pTipoConteudo.empty()) linhas.push_back("Content-Type: " + pTipoConteudo);
  ParaCadaParametro(pCliente, pPedido, TRESTRequestParameterKind::HttpHeader,
                    [&](const TRESTRequestParameter& cabecalho) {
                      ValidaCabecalho(cabecalho);
                      linhas.push_back(cabecalho.Name + ": " + cabecalho.Value);
                    });
  return linhas;
}

std::string CodificaFormulario(const std::string& pTexto) {
  std::string saida;
  constexpr char hex[] = "0123456789ABCDEF";
  // The byte must be unsigned for the shift to index hex correctly: "ç" in UTF-8 is C3 A7 and
  // becomes "%C3%A7".
  for (const unsigned char c : pTexto) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
        c == '_' || c == '~') {
      saida += static_cast<char>(c);
    } else {
      saida += '%';
      saida += hex[c >> 4];
      saida += hex[c & 0x0F];
    }
  }
  return saida;
}
