#pragma once

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

// One branch the stand-in issuer reports.
struct FilialFiscald {
  std::string Cnpj;
  std::string Empresa;
  int StatusEmissao = 1;  // 1 normal emission, 2 off-line contingency
  int TipoAmbiente = 2;   // 1 production, 2 homologation
  std::string VencimentoCertificado = "31/12/2099";
  int QuantidadeNotasContingencia = 0;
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

  std::string Json() const;
  // Writes the state file into `pasta`, where the stand-in looks for it.
  void GravaEm(const std::filesystem::path& pasta) const;

 private:
  std::string vVersao = "1.0.0.0";
  std::string vMelhorHorario = "18:00:00";
  bool vOcupado = false;
  std::string vProcessos;
  nlohmann::ordered_json vFiliais = nlohmann::ordered_json::array();
};
