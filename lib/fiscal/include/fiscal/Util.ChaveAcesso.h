#pragma once

#include <string>

// Who a CNPJ/CPF number belongs to: a person (CPF) or a company (CNPJ).
enum class TTipoPessoa { tpFisica = 0, tpJuridica = 1 };
using enum TTipoPessoa;

// The parts of the 44-digit access key of an NF-e / NFC-e, as ValidaChaveAcesso splits it.
struct TChaveAcesso {
  std::string UF;              // 1-2: IBGE code of the issuer's state
  std::string AAMM;            // 3-6: year (two digits) and month of issue
  std::string CNPJ;            // 7-20: issuer's CNPJ
  std::string CPF;             // 10-20: the same positions read as a CPF
  std::string Modelo;          // 21-22
  std::string Serie;           // 23-25
  std::string NumeroDFe;       // 26-34
  std::string FormaEmissao;    // 35
  std::string CodigoNumerico;  // 36-43
  std::string DV;              // 44: check digit
  std::string Completa;        // 1-44

  // True when any part but the CPF is blank.
  bool IsEmpty() const;
};
