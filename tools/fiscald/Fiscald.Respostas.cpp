/*
 * Builds the JSON answers of the HTTP routes and checks request bodies before a route uses them.
 * The checks share one contract: on failure they have already written the error into `res` through
 * RespondeErro, so the caller just returns. Both error and success answers end in RespondeJson,
 * which sets status and content type together.
 */
#include "Fiscald.Respostas.h"

#include <string>

#include "platform/Platform.Ascii.h"

namespace {

constexpr const char* kTipoJson = "application/json;charset=UTF-8";
constexpr std::string_view kCorpoNaoJson = "O corpo da requisição não é um JSON válido.";

bool EhBranco(const std::string& texto) { return texto.find_first_not_of(" \t\r\n") == std::string::npos; }

}  // namespace

void RespondeJson(httplib::Response& res, int status, const JsonOrdenado& corpo) {
  res.status = status;
  res.set_content(corpo.dump(), kTipoJson);
}

void RespondeErro(httplib::Response& res, int status, std::string_view erro, std::string_view descricao) {
  JsonOrdenado corpo{{"error", erro}};
  if (!descricao.empty()) corpo["error_description"] = descricao;
  RespondeJson(res, status, corpo);
}

bool ExigeTipoDeConteudo(const httplib::Request& req, httplib::Response& res, std::string_view tipo) {
  if (req.body.empty() && !req.has_header("Content-Type")) return true;
  const std::string cabecalho = req.get_header_value("Content-Type");
  std::string_view recebido = cabecalho;
  // Without a ';' the find gives npos and substr keeps the whole value. "application/json ;
  // charset=UTF-8" is cut to "application/json " and the loop then drops the space, which would
  // otherwise spoil the comparison.
  recebido = recebido.substr(0, recebido.find(';'));
  while (!recebido.empty() && recebido.back() == ' ') recebido.remove_suffix(1);
  if (platform::AsciiEqualsIgnoreCase(recebido, tipo)) return true;
  RespondeErro(res, 415, "invalid_request", "Envie o corpo como " + std::string(tipo) + ".");
  return false;
}

std::optional<nlohmann::json> LeCorpoObjeto(const httplib::Request& req, httplib::Response& res) {
  // Parsed without exceptions: a parse error's text quotes the body, which may hold a token.
  nlohmann::json corpo = nlohmann::json::parse(req.body, nullptr, false);
  // With exceptions off, a parse failure comes back as a discarded value. Valid JSON such as "[]"
  // or "3" is refused too, because callers index the result by key.
  if (corpo.is_discarded() || !corpo.is_object()) {
    RespondeErro(res, 400, "invalid_request", kCorpoNaoJson);
    return std::nullopt;
  }
  return corpo;
}

bool AceitaCorpoSemDados(const httplib::Request& req, httplib::Response& res) {
  // Blank text is tested first because accept() rejects it as JSON.
  if (EhBranco(req.body) || nlohmann::json::accept(req.body)) return true;
  RespondeErro(res, 400, "invalid_request", kCorpoNaoJson);
  return false;
}

JsonOrdenado RetornoValidacao(bool sucesso, const std::vector<std::string>& mensagens) {
  return JsonOrdenado{{"dadosValidos", sucesso}, {"mensagens", mensagens}, {"sucesso", sucesso}};
}
