#pragma once

#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "foundation/Util.Clock.h"
#include "foundation/Util.LogArquivo.h"

// The prefix of the history's daily files, "LogHistoricoOrielYYYYMMDD.txt".
inline constexpr const char* kPrefixoHistorico = "HistoricoOriel";
inline constexpr int kDiasHistorico = 90;

// One event as the history keeps it.
struct TLinhaHistorico {
  std::string Momento;  // "yyyy-mm-dd hh:nn:ss"
  std::string Texto;

  bool operator==(const TLinhaHistorico&) const = default;
};

// The record of what happened, for the operator and the technician: one INFO line per event in a
// daily file of its own beside the log, written whether the log is on or off. Files older than
// kDiasHistorico days are removed. Safe to call from any thread.
class THistoricoEventos {
 public:
  THistoricoEventos(std::filesystem::path pPastaLog, const Clock& pRelogio);

  void Registra(const std::string& pTexto);
  // Waits until every event registered so far is in its file.
  void Flush() { vLog.Flush(); }
  // Yesterday's and today's events, oldest first.
  std::vector<TLinhaHistorico> Recentes();
  // The file of a day.
  std::filesystem::path ArquivoDoDia(TDateTime pDia) const;

 private:
  void RemoveAntigos(TDateTime pHoje);

  std::filesystem::path vPasta;
  const Clock& vRelogio;
  TLogArquivo vLog;
  std::mutex vLimpezaMutex;
  TDateTime vUltimaLimpeza = 0;
};

// The events of one history file's content, in order.
std::vector<TLinhaHistorico> LeHistorico(const std::string& pConteudo);
