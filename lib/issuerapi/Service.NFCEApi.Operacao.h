#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "issuerapi/Json.Campos.h"
#include "issuerapi/Rest.Cliente.h"
#include "issuerapi/Service.NFCEApi.h"

// A status with its own outcome: the text logged at level Erro (empty: no line); the operation
// then returns its failure value.
struct TTextoStatus {
  int Status = 0;
  std::string Texto;
};

// Error prefix shared by the operations that ask the issuer for data.
inline const std::string kFalhaConsultarEmissor = "Falha ao consultar o sistema emissor: ";

// One operation of the issuer's API as data: what it sends, how long it waits, what counts as
// success, and its log texts. One row per operation; every operation runs the same steps.
struct TOperacaoApi {
  std::string Caminho{};  // "/api/..."
  TRESTRequestMethod Metodo = TRESTRequestMethod::rmPOST;
  int TempoLimite = TRESTRequest::kTimeoutPadrao;  // ms while executing
  std::vector<int> StatusSucesso{200};
  std::string TextoEntrada{};      // Debug, before preparing; empty: none
  std::string TextoAposPreparo{};  // Debug, once prepared; empty: none
  std::string TextoFalha{};        // Erro, + status code and reason phrase
  std::string NomeTratador{};      // "Falha no método: <name>. Motivo:"
  // Prefix of the error raised for an answer with a JSON error body; none: never raises, and
  // the handler only logs the failure.
  std::optional<std::string> PrefixoErro{};

  // Departures.
  std::vector<TTextoStatus> TextosPorStatus{};  // statuses with their own text instead of TextoFalha
  bool LevantaEmFalhaDeStatus = false;          // a bad status is raised and goes through the handler
  bool LogaRespostaAntesDeLer = false;          // the answer's JSON text at level Erro before reading
  bool LeCorpoBruto = false;                    // reads the raw body instead of the JSON text
  bool RepeteEntradaAposCorpo = false;          // the entry text again once the body is added
};

// What one call adds to its row.
struct TChamadaApi {
  std::string ComplementoCaminho{};  // appended to the path (an encoded segment)
  std::string ComplementoEntrada{};  // appended to the entry text
  std::string ComplementoAposPreparo{};
  const TObjetoJson* Corpo = nullptr;  // request object; null: empty body (POST) or none (GET)
  // Fills the request object from the arguments once the request is prepared; an error it
  // raises (an argument that does not convert) goes through the handler.
  std::function<void()> PreencheCorpo{};
};

// The outcome of one operation: success, and the answer read (when the row reads one).
struct TResultadoOperacao {
  bool Sucesso = false;
  std::unique_ptr<TObjetoJson> Resposta;
};

template <class TResposta>
std::unique_ptr<TResposta> TNFCEApi::ExecutaLeitura(const TOperacaoApi& pOperacao, const TChamadaApi& pChamada) {
  TResultadoOperacao resultado = Executa(pOperacao, pChamada, &TResposta::Classe());
  return std::unique_ptr<TResposta>(static_cast<TResposta*>(resultado.Resposta.release()));
}
