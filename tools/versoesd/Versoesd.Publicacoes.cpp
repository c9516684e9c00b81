/*
 * Converts publications to and from JSON and finds one by group and complement or by folder and
 * file name. Tables pairing each key with a member pointer drive both directions, so a plain field
 * added to a table is read and written alike. Each search reads the whole file again through Le,
 * which turns any reading or parsing problem into an empty list and a log entry.
 */
#include "Versoesd.Publicacoes.h"

#include <nlohmann/json.hpp>
#include <optional>

#include "platform/Platform.Files.h"
#include "platform/Platform.Paths.h"

namespace {

using Json = nlohmann::ordered_json;

// Key of the file ↔ field, for the texts; the integers and the required keys are handled apart.
const std::pair<const char*, std::string TPublicacao::*> kTextosOpcionais[] = {
    {"extensao", &TPublicacao::Extensao},
    {"observacao", &TPublicacao::Observacao},
    {"data_alteracao", &TPublicacao::DataAlteracao},
    {"local_arquivo", &TPublicacao::LocalArquivo},
    {"funcionario", &TPublicacao::Funcionario},
    {"login", &TPublicacao::Login},
    {"falha", &TPublicacao::Falha},
};
const std::pair<const char*, std::string TPublicacao::*> kTextosObrigatorios[] = {
    {"complemento", &TPublicacao::Complemento},
    {"versao", &TPublicacao::Versao},
    {"descricao", &TPublicacao::Descricao},
    {"nome", &TPublicacao::Nome},
};
const std::pair<const char*, int TPublicacao::*> kInteirosOpcionais[] = {
    {"id_arquivo_item", &TPublicacao::IdArquivoItem},
    {"id_arquivo_cabecalho", &TPublicacao::IdArquivoCabecalho},
};

}  // namespace

std::string PublicacoesParaJson(const std::vector<TPublicacao>& publicacoes) {
  Json lista = Json::array();
  for (const TPublicacao& publicacao : publicacoes) {
    Json item = {{"grupo", publicacao.Grupo}};
    for (const auto& [chave, campo] : kTextosObrigatorios) item[chave] = publicacao.*campo;
    // Empty texts, and below them zero integers and the absent fault, are left out;
    // PublicacoesDeJson fills in the same defaults, so nothing is lost on the way back.
    for (const auto& [chave, campo] : kTextosOpcionais)
      if (!(publicacao.*campo).empty()) item[chave] = publicacao.*campo;
    for (const auto& [chave, campo] : kInteirosOpcionais)
      if (publicacao.*campo != 0) item[chave] = publicacao.*campo;
    if (publicacao.Defeito != TDefeito::Nenhum) item["defeito"] = NomeDoDefeito(publicacao.Defeito);
    lista.push_back(std::move(item));
  }
  // nlohmann/json takes a braced list of pairs that start with a string as an object, so this is
  // {"publicacoes": [...]}.
  return Json{{"publicacoes", lista}}.dump(2) + "\n";
}

std::vector<TPublicacao> PublicacoesDeJson(const std::string& texto) {
  const Json json = Json::parse(texto);
  std::vector<TPublicacao> publicacoes;
  for (const Json& item : json.at("publicacoes")) {
    TPublicacao publicacao;
    publicacao.Grupo = item.at("grupo").get<int>();
    for (const auto& [chave, campo] : kTextosObrigatorios) publicacao.*campo = item.at(chave).get<std::string>();
    // A default covers a missing key only; a present key of the wrong kind still throws.
    for (const auto& [chave, campo] : kTextosOpcionais) publicacao.*campo = item.value(chave, std::string());
    for (const auto& [chave, campo] : kInteirosOpcionais) publicacao.*campo = item.value(chave, 0);
    // An unknown fault name throws too, so one bad entry rejects the whole file.
    publicacao.Defeito = DefeitoDoNome(item.value("defeito", std::string()));
    publicacoes.push_back(std::move(publicacao));
  }
  return publicacoes;
}

// The log is kept by reference and must outlive this object.
TArquivoPublicacoes::TArquivoPublicacoes(std::filesystem::path arquivo, TLogArquivo& log)
    : vArquivo(std::move(arquivo)), vLog(log) {}

// Callers must hold vMutex, since vUltimoProblema is compared and changed here.
std::vector<TPublicacao> TArquivoPublicacoes::Le() {
  std::string problema;
  std::vector<TPublicacao> publicacoes;
  const std::optional<std::string> texto = platform::ReadFileContent(vArquivo);
  if (!texto) {
    problema = platform::Utf8FromPath(vArquivo) + " não existe ou não pode ser lido: nenhuma versão publicada.";
  } else {
    try {
      // Assigned only after the full text was converted, so a failure halfway leaves the list
      // empty, not partly filled.
      publicacoes = PublicacoesDeJson(*texto);
    } catch (const std::exception& erro) {
      problema = platform::Utf8FromPath(vArquivo) + " não pôde ser interpretado (" + erro.what() +
                 "): nenhuma versão publicada.";
    }
  }
  if (!problema.empty() && problema != vUltimoProblema) vLog.Alerta(this, problema);
  // A successful read stores an empty text, so the same problem is logged again if it returns
  // after a repair.
  vUltimoProblema = problema;
  return publicacoes;
}

std::optional<TPublicacao> TArquivoPublicacoes::ProcuraArquivo(const std::string& descricao, const std::string& nome) {
  std::lock_guard lock(vMutex);
  // With duplicates the first entry in the file wins. Moving out of it is fine because the list
  // belongs to this call alone.
  for (TPublicacao& publicacao : Le())
    if (publicacao.Descricao == descricao && publicacao.Nome == nome) return std::move(publicacao);
  return std::nullopt;
}

std::optional<TPublicacao> TArquivoPublicacoes::Procura(int grupo, const std::string& complemento) {
  std::lock_guard lock(vMutex);
  for (TPublicacao& publicacao : Le())
    if (publicacao.Grupo == grupo && publicacao.Complemento == complemento) return std::move(publicacao);
  return std::nullopt;
}
