#pragma once

#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "Versoesd.Defeitos.h"
#include "foundation/Util.LogArquivo.h"

// One file version the site publishes for a product group and complement, with the fields of
// the version service's answer. `Falha`, when set, makes the service answer that request with a
// SOAP Fault carrying it as faultstring instead; `Defeito` is how the download site serves the
// package.
struct TPublicacao {
  int Grupo = 0;
  std::string Complemento;
  std::string Versao;
  std::string Descricao;  // folder under documentos/
  std::string Nome;       // file name in that folder
  std::string Extensao;
  std::string Observacao;
  std::string DataAlteracao;  // xsd:dateTime as written, e.g. "2026-12-01T10:00:00"
  int IdArquivoItem = 0;
  int IdArquivoCabecalho = 0;
  std::string LocalArquivo;
  std::string Funcionario;
  std::string Login;
  std::string Falha;
  TDefeito Defeito = TDefeito::Nenhum;
};

constexpr const char* kArquivoPublicacoes = "versoesd-publicacoes.json";

// The publications file (JSON), read anew for every request so that an edit shows in the next
// answer. A missing file publishes nothing; an unreadable one publishes nothing and is logged once
// per distinct problem.
class TArquivoPublicacoes {
 public:
  TArquivoPublicacoes(std::filesystem::path arquivo, TLogArquivo& log);

  std::optional<TPublicacao> Procura(int grupo, const std::string& complemento);
  // The publication of the file "<descricao>/<nome>" under documentos/.
  std::optional<TPublicacao> ProcuraArquivo(const std::string& descricao, const std::string& nome);

  const std::filesystem::path& Arquivo() const { return vArquivo; }

 private:
  std::vector<TPublicacao> Le();

  std::filesystem::path vArquivo;
  TLogArquivo& vLog;
  std::mutex vMutex;
  std::string vUltimoProblema;
};

// The publications as the JSON of the file, and back (throws std::exception when the text is not
// JSON, a required key is missing or a value has the wrong kind).
std::string PublicacoesParaJson(const std::vector<TPublicacao>& publicacoes);
std::vector<TPublicacao> PublicacoesDeJson(const std::string& texto);
