#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "foundation/Util.DateTime.h"
#include "update/Model.EtapaAtualizacao.h"

// The cycle's state file, beside the version records in VERSOES_OLD.
inline constexpr const char* kArquivoEstadoCiclo = "CicloAtualizacao.estado";

// Where the update cycle stands: written after every step, so that a cycle stopped by a crash, a
// logout or a power cut is picked up at the next start, and so that an Oriel that does not run the
// cycle itself can show what the one that does did.
struct TEstadoCiclo {
  TEtapaAtualizacao Etapa = TEtapaAtualizacao::Parado;
  std::string Produto;         // the complemento of the product being updated; empty before a swap
  std::string VersaoAnterior;  // the version that was installed before the swap
  std::string VersaoNova;      // the version being installed
  std::int64_t Processo = 0;   // the new program the cycle started after the swap; 0: none
  TDateTime Momento = 0;       // when the step began, by the time of day: for display only

  bool operator==(const TEstadoCiclo&) const = default;
};

// A state of no particular update: the steps before a swap, and Parado.
inline TEstadoCiclo EstadoNaEtapa(TEtapaAtualizacao pEtapa) {
  TEstadoCiclo estado;
  estado.Etapa = pEtapa;
  return estado;
}

// The state file of one folder of version records.
class TRegistroCiclo {
 public:
  explicit TRegistroCiclo(std::filesystem::path pPastaVersoesAntigas);

  // The state written last; Parado when there is none or it cannot be read.
  TEstadoCiclo Le() const;
  // Replaces the state all at once, readable by everyone (the operators' Oriel reads what the
  // service account's cycle did); raises when it cannot be written.
  void Grava(const TEstadoCiclo& pEstado) const;

  const std::filesystem::path& Arquivo() const { return vArquivo; }

 private:
  std::filesystem::path vArquivo;
};
