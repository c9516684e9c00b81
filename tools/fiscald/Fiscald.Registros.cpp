/*
 * Keeps the issuer's records in memory and stores them as one JSON file. Carrega fills vDados from
 * the file, and Salva writes the whole of vDados back, including the two counters for the last
 * protocol and the last id. Failures in either direction are logged and not thrown, once the file
 * content has been obtained.
 */
#include "Fiscald.Registros.h"

#include "platform/Platform.Files.h"
#include "platform/Platform.Paths.h"

namespace {

using Json = nlohmann::ordered_json;

Json NotaParaJson(const TNotaFiscald& nota) {
  return Json{{"cnpj", nota.Cnpj},
              {"chave", nota.Chave},
              {"numero", nota.Numero},
              {"serie", nota.Serie},
              {"status", nota.Status},
              {"protocolo", nota.Protocolo},
              {"dataProtocolo", nota.DataProtocolo},
              {"protocoloCanc", nota.ProtocoloCanc},
              {"dataProtocoloCanc", nota.DataProtocoloCanc},
              {"email", nota.Email}};
}

// Uses at() where the state file uses defaults: a missing key throws, and Carrega then rejects the
// whole file. A key added to NotaParaJson and here therefore makes files saved earlier unreadable
// unless its absence is handled.
TNotaFiscald NotaDeJson(const Json& json) {
  TNotaFiscald nota;
  nota.Cnpj = json.at("cnpj").get<std::string>();
  nota.Chave = json.at("chave").get<std::string>();
  nota.Numero = json.at("numero").get<int>();
  nota.Serie = json.at("serie").get<int>();
  nota.Status = json.at("status").get<int>();
  nota.Protocolo = json.at("protocolo").get<std::string>();
  nota.DataProtocolo = json.at("dataProtocolo").get<std::string>();
  nota.ProtocoloCanc = json.at("protocoloCanc").get<std::string>();
  nota.DataProtocoloCanc = json.at("dataProtocoloCanc").get<std::string>();
  nota.Email = json.at("email").get<std::string>();
  return nota;
}

// The map sorts by key, so a later save writes these entries in key order, not in the order of the
// file read.
std::map<std::string, Json> MapaDeJson(const Json& json) {
  std::map<std::string, Json> mapa;
  for (const auto& item : json.items()) mapa.emplace(item.key(), item.value());
  return mapa;
}

}  // namespace

TRegistrosFiscald::TRegistrosFiscald(std::filesystem::path arquivo, TLogFiscald& log)
    : vArquivo(std::move(arquivo)), vLog(log) {}

void TRegistrosFiscald::Carrega() {
  std::lock_guard lock(vMutex);
  const std::optional<std::string> conteudo = platform::ReadFileContent(vArquivo);
  // Without content to read, the records stay as they are and nothing is logged.
  if (!conteudo) return;
  try {
    const Json json = Json::parse(*conteudo);
    // Filled apart from vDados and moved in at the end, so an error halfway, say in "usuarios",
    // does not leave notes loaded without their counters.
    TDadosRegistros dados;
    for (const Json& nota : json.at("notas")) dados.Notas.push_back(NotaDeJson(nota));
    dados.Empresas = MapaDeJson(json.at("empresas"));
    dados.Usuarios = MapaDeJson(json.at("usuarios"));
    dados.UltimoProtocolo = json.at("ultimoProtocolo").get<long long>();
    dados.UltimoId = json.at("ultimoId").get<long long>();
    vDados = std::move(dados);
  } catch (const std::exception& e) {
    vLog.Erro("Registros ilegíveis em " + platform::Utf8FromPath(vArquivo) + " (" + e.what() +
              "): o emissor começa sem eles.");
  }
}

// Takes no lock itself although it reads vDados, so the caller must already hold vMutex.
void TRegistrosFiscald::Salva() {
  Json notas = Json::array();
  for (const TNotaFiscald& nota : vDados.Notas) notas.push_back(NotaParaJson(nota));
  const Json json{{"notas", notas},
                  {"empresas", vDados.Empresas},
                  {"usuarios", vDados.Usuarios},
                  {"ultimoProtocolo", vDados.UltimoProtocolo},
                  {"ultimoId", vDados.UltimoId}};
  // Replaced at once, so a reader never sees half a file.
  try {
    platform::ReplaceFileContent(vArquivo, json.dump(2) + "\n", vArquivo);
  } catch (const std::exception& e) {
    // After a failed write the records in memory stay ahead of the file; the next successful save
    // writes them all, since each save covers the full data.
    vLog.Erro(e.what());
  }
}
