#include "Json.Segredos.h"

#include <algorithm>
#include <array>
#include <cctype>

#include <nlohmann/json.hpp>

namespace {

using Json = nlohmann::ordered_json;

bool ChaveSecreta(std::string chave) {
  std::transform(chave.begin(), chave.end(), chave.begin(), [](unsigned char c) { return std::tolower(c); });
  static constexpr std::array<std::string_view, 9> kSecretas{
      "access_token", "refresh_token", "id_token", "client_secret", "password",
      "senha",        "confirmacaosenha", "csc",  "segredo"};
  return std::find(kSecretas.begin(), kSecretas.end(), chave) != kSecretas.end();
}

// Whether anything was masked.
bool Oculta(Json& valor) {
  bool ocultou = false;
  if (valor.is_object()) {
    for (auto item : valor.items()) {
      if (ChaveSecreta(item.key()) && !item.value().is_null()) {
        item.value() = "***";
        ocultou = true;
      } else {
        ocultou = Oculta(item.value()) || ocultou;
      }
    }
  } else if (valor.is_array()) {
    for (Json& elemento : valor) ocultou = Oculta(elemento) || ocultou;
  }
  return ocultou;
}

}  // namespace

std::string OcultaSegredosJson(std::string_view texto) {
  Json documento = Json::parse(texto, nullptr, false);
  if (documento.is_discarded() || !Oculta(documento)) return std::string(texto);
  return documento.dump(2, ' ', false, Json::error_handler_t::replace);
}
