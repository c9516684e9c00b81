#pragma once

#include <filesystem>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "Fiscald.Falhas.h"
#include "Fiscald.Log.h"
#include "foundation/Util.DateTime.h"

// One branch (CNPJ) served by the issuer, as the status operations report it.
struct TFilial {
  std::string Cnpj;
  std::string Empresa;
  int StatusEmissao = 1;              // 1 normal emission, 2 off-line contingency
  int TipoAmbiente = 2;               // 1 production, 2 homologation
  std::string VencimentoCertificado;  // "dd/mm/yyyy"
  int QuantidadeNotasContingencia = 0;

  // Days from `hoje` to the certificate's expiry (negative once expired); empty when the expiry
  // text is not a date in the form "dd/mm/yyyy".
  std::optional<int> DiasParaVencimento(TDateTime hoje) const;
};

// What the issuer reports about itself; a technician or a test edits it in the state file.
struct TEstadoEmissor {
  std::string Versao;
  std::string MelhorHorarioAtualizacaoSistema;
  bool ProcessosEmExecucao = false;
  std::string Processos;
  std::vector<TFilial> Filiais;
  TFalhas Falhas;  // none unless the file asks for them
};

constexpr const char* kArquivoEstadoFiscald = "fiscald-estado.json";

// The state file (JSON). It is read anew for every request, so an edit shows in the next answer.
// A missing or unreadable file keeps the last state that could be read, with one log line per
// distinct problem.
class TArquivoEstado {
 public:
  TArquivoEstado(std::filesystem::path arquivo, TLogFiscald& log);

  // Writes the demonstration content when no file exists (an existing file is never touched),
  // then reads the file, so that an edit caught half-written later falls back to this state.
  void Inicia();

  TEstadoEmissor Atual();

  const std::filesystem::path& Arquivo() const { return vArquivo; }

 private:
  void CriaSeAusente();

  std::filesystem::path vArquivo;
  TLogFiscald& vLog;
  std::mutex vMutex;
  TEstadoEmissor vUltimoLido;
  std::string vUltimoProblema;
};

// The state as the JSON of the state file, and back (throws std::exception when the text is not
// JSON or a value has the wrong kind).
std::string EstadoParaJson(const TEstadoEmissor& estado);
TEstadoEmissor EstadoDeJson(const std::string& texto);

// A branch as JSON: the same keys in the state file and in the answer of the branch status
// operation.
nlohmann::ordered_json FilialParaJson(const TFilial& filial);

// Two branches, one of them in contingency, the issuer idle, updates from 18:00:00.
TEstadoEmissor EstadoDemonstracao();
