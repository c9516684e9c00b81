#pragma once

#include <httplib.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The shape that a request body must have: every key present, none unknown, each value of its
// kind. A client that misnames a key or sends a value of the wrong kind gets a 400 naming the key,
// instead of an answer that would hide the fault.

enum class TTipoContrato { Texto, Inteiro, Numero, Booleano, DataTexto, ListaTextos, Objeto, ListaObjetos };

struct TCampoContrato {
  std::string Chave;
  TTipoContrato Tipo = TTipoContrato::Texto;
  const std::vector<TCampoContrato>* Filho = nullptr;  // Objeto, ListaObjetos: the element's shape
  bool Parcial = false;                                // Objeto, ListaObjetos: only the listed keys are checked
};

using TContrato = std::vector<TCampoContrato>;

// The first breach of the contract ("chave ausente: cabecalho.serie"); none when the body fits.
// `parcial`: keys not in the contract are allowed.
std::optional<std::string> FalhaDeContrato(const nlohmann::json& corpo, const TContrato& contrato,
                                           bool parcial = false);

// The body as a JSON object that fits the contract; otherwise answers 400 "invalid_request" with
// the breach and gives none.
std::optional<nlohmann::json> LeCorpoConforme(const httplib::Request& req, httplib::Response& res,
                                              const TContrato& contrato);
