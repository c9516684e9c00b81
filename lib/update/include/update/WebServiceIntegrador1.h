#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "foundation/Util.DateTime.h"
#include "foundation/Util.Exception.h"
#include "foundation/Util.Implantacao.h"

// Data types of the maker's version web service, one field per XML element in the service's order.

// The published product: a folder on the download site.
struct ArquivoCabecalho {
  std::string descricao;
  int id_arquivo_cabecalho = 0;
  std::string observacao;
};

// The person who published a file.
struct Usuario {
  std::string funcionario;
  int id = 0;
  std::string login;
  int nivelPermissao = 0;
  std::string password;
  std::string setor;
};

// One published file version, the answer of retornaVersao; it owns its nested objects.
struct ArquivoItem {
  std::unique_ptr<ArquivoCabecalho> arquivoCabecalho;
  std::string complemento;
  std::unique_ptr<TDateTime> data_alteracao;
  std::string extensao;
  int id_arquivo_item = 0;
  std::string local_arquivo;
  std::string nome;
  std::unique_ptr<Usuario> usuario;
  std::string versao;
};

// A call of the version service that did not give an answer: HTTP error, unreadable WSDL or
// answer, SOAP Fault (its faultstring is the message). Messages end without a full stop, as the
// update check's log line goes on after them.
class EFalhaServicoVersao : public Exception {
 public:
  explicit EFalhaServicoVersao(const std::string& message) : Exception("EFalhaServicoVersao", message) {}
};

// The version service as its callers see it; a proxy is used by one thread only.
class WebServiceIntegrador {
 public:
  virtual ~WebServiceIntegrador() = default;
  // The published version of a product group and complement; empty when the service has none.
  // Raises EFalhaServicoVersao when the call fails.
  virtual std::unique_ptr<ArquivoItem> retornaVersao(int grupo, const std::string& complemento) = 0;
};

// Namespaces a proxy speaks with, taken from the deployment settings.
struct TOpcoesServicoVersao {
  std::string NamespaceServico;
  std::string NamespaceModelo;
  // A WSDL, schema or SOAP answer larger than this is not read to the end (a few KB is normal).
  std::uint64_t TamanhoMaximoResposta = TLimitesAtualizacao{}.TamanhoMaximoResposta;
};

// With pUsaWSDL the address is the WSDL's, read again for every proxy, and the endpoint comes from
// service "WebServiceIntegradorService"/port "WebServiceIntegrador" of it; otherwise the address
// is the endpoint itself. An empty address means the development server on this machine.
std::unique_ptr<WebServiceIntegrador> CriaProxyWebServiceIntegrador(bool pUsaWSDL, const std::string& pEndereco,
                                                                    const TOpcoesServicoVersao& pOpcoes);

// The same, speaking the namespaces of the deployment settings ("ATUALIZACAO" of Implantacao.ini).
std::unique_ptr<WebServiceIntegrador> CriaProxyWebServiceIntegrador(bool pUsaWSDL, const std::string& pEndereco);
