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

// Whether the request's Content-Type names `tipo` (parameters such as the charset aside), or the
// request has neither body nor type; otherwise answers 415 "invalid_request" naming the type
// expected and gives false.
bool ExigeTipoDeConteudo(const httplib::Request& req, httplib::Response& res, std::string_view tipo);

// The body as a JSON object; otherwise answers 400 "invalid_request" and gives none.
std::optional<nlohmann::json> LeCorpoObjeto(const httplib::Request& req, httplib::Response& res);

// For operations without input: an empty body or any JSON passes; anything else answers 400
// "invalid_request" and gives false.
bool AceitaCorpoSemDados(const httplib::Request& req, httplib::Response& res);

// The validation part of an answer: {"dadosValidos", "mensagens", "sucesso"}.
JsonOrdenado RetornoValidacao(bool sucesso, const std::vector<std::string>& mensagens = {});
