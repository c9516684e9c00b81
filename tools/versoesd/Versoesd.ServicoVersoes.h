#pragma once

#include <httplib.h>

#include <string>

#include "Versoesd.Opcoes.h"
#include "Versoesd.Publicacoes.h"
#include "foundation/Util.LogArquivo.h"

constexpr const char* kCaminhoServico = "/tarvosync/services/WebServiceIntegrador";

// The documents a generated SOAP service publishes: the WSDL, whose types import the service's
// schema ("?xsd=1"), which imports the model's ("?xsd=2"). Elements are qualified.
std::string WsdlServicoVersoes(const TOpcoesVersoesd& opcoes, const std::string& enderecoServico);
std::string EsquemaServico(const TOpcoesVersoesd& opcoes, const std::string& enderecoServico);
std::string EsquemaModelo(const TOpcoesVersoesd& opcoes);

// The answer to one SOAP request body: the publication found (or no item), or a Fault for a
// request that cannot be read or a publication that asks for one. `status` gets 200 or 500.
std::string RespostaRetornaVersao(const TOpcoesVersoesd& opcoes, TArquivoPublicacoes& publicacoes,
                                  const std::string& pedido, int& status, TLogArquivo& log);

// GET kCaminhoServico?wsdl / ?xsd=1 / ?xsd=2 and POST kCaminhoServico on `servidor`, whose
// address is `enderecoServico` ("http://127.0.0.1:PORT").
void ConfiguraServicoVersoes(httplib::Server& servidor, const TOpcoesVersoesd& opcoes, TArquivoPublicacoes& publicacoes,
                             const std::string& enderecoServico, TLogArquivo& log);
