#pragma once

#include <httplib.h>
#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>

// Answers keep the keys in the order written, as the client's data classes declare them.
using JsonOrdenado = nlohmann::ordered_json;

void RespondeJson(httplib::Response& res, int status, const JsonOrdenado& corpo);

// The OAuth 2 error form: {"error": ..., "error_description": ...}, the description left out when
// empty. Descriptions are fixed texts: they never echo what the client sent.
void RespondeErro(httplib::Response& res, int status, std::string_view erro, std::string_view descricao = {});

// The body as a JSON object; otherwise answers 400 "invalid_request" and gives none.
std::optional<nlohmann::json> LeCorpoObjeto(const httplib::Request& req, httplib::Response& res);

// For operations without input: an empty body or any JSON passes; anything else answers 400
// "invalid_request" and gives false.
bool AceitaCorpoSemDados(const httplib::Request& req, httplib::Response& res);

// The validation part of an answer: {"dadosValidos", "mensagens", "sucesso"}.
JsonOrdenado RetornoValidacao(bool sucesso, const std::vector<std::string>& mensagens = {});
