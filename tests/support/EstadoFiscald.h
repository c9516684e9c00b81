#pragma once

#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

// One branch the stand-in issuer reports.
struct FilialFiscald {
  std::string Cnpj;
  std::string Empresa;
  int StatusEmissao = 1;  // 1 normal emission, 2 off-line contingency
  int TipoAmbiente = 2;   // 1 production, 2 homologation
  std::string VencimentoCertificado = "31/12/2099";
  int QuantidadeNotasContingencia = 0;
};

// Faults the stand-in issuer shows its clients (the "falhas" object of its state file).
struct FalhasFiscald {
  int AtrasoMs = 0;  // every answer waits this long
  int Status = 0;    // with Corpo: every answer is this status with this JSON body instead
  std::string Corpo;
  bool Iso88591 = false;           // answers sent in ISO-8859-1, declared in their content type
  bool SemResposta = false;        // the request is held, never answered
  std::vector<std::string> Rotas;  // paths after the base path that show the faults; empty: all
};

// Builds the stand-in issuer's state file ("fiscald-estado.json"), written here with its own keys
// rather than with the stand-in's code, so a test also checks how the stand-in reads it.
class EstadoFiscald {
 public:
  EstadoFiscald& Versao(std::string versao);
  EstadoFiscald& MelhorHorarioAtualizacao(std::string horario);
  // The issuer busy with the processes described in `processos`.
  EstadoFiscald& Ocupado(std::string processos);
  EstadoFiscald& Filial(FilialFiscald filial);
  EstadoFiscald& Falhas(const FalhasFiscald& falhas);

  std::string Json() const;
  // Writes the state file into `pasta`, where the stand-in looks for it.
  void GravaEm(const std::filesystem::path& pasta) const;

 private:
  std::string vVersao = "1.0.0.0";
  std::string vMelhorHorario = "18:00:00";
  bool vOcupado = false;
  std::string vProcessos;
  nlohmann::ordered_json vFiliais = nlohmann::ordered_json::array();
  std::optional<nlohmann::ordered_json> vFalhas;
};
