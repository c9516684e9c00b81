#pragma once

#include <memory>
#include <string>

#include "Wsdl.Descricao.h"

// The SOAP 1.1 request of retornaVersao, document/literal, with the names of `descricao`.
std::string MontaPedidoRetornaVersao(const TDescricaoServico& descricao, int grupo, const std::string& complemento);

// Reads the answer: the item, or empty when the answer carries none. A SOAP Fault raises
// EFalhaServicoVersao with its faultstring; an HTTP error or an answer that is not the expected
// envelope raises it with what was wrong.
std::unique_ptr<ArquivoItem> LeRespostaRetornaVersao(const TDescricaoServico& descricao, long statusHttp,
                                                     const std::string& corpo);
