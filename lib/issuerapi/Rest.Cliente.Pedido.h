#pragma once

#include <string>
#include <vector>

#include "issuerapi/Rest.Cliente.h"

// What one request puts on the wire besides the transfer itself: its body with the content type
// that goes with it, and its header lines. No libcurl here.

struct TCorpoPedido {
  std::string Texto;
  std::string TipoConteudo;  // empty: no Content-Type line
};

// The request's own body when one was added, else its form fields (the client's, then the
// request's) URL-encoded in the order added. The content type is the body's own, else the
// client's, else for form fields "application/x-www-form-urlencoded".
TCorpoPedido MontaCorpo(const TRESTClient& pCliente, const TRESTRequest& pPedido);

// "Expect:" (no 100-continue round trip before larger bodies), the content type when there is one,
// then the header parameters (the client's, then the request's) with their values unchanged.
// Raises on a header whose name or value would break the request's header block.
std::vector<std::string> LinhasDeCabecalho(const TRESTClient& pCliente, const TRESTRequest& pPedido,
                                           const std::string& pTipoConteudo);

// The RFC 3986 percent-encoding: every byte outside the unreserved set.
std::string CodificaFormulario(const std::string& pTexto);
