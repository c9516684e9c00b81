#pragma once

#include <string>
#include <string_view>

#include "fiscal/Util.ChaveAcesso.h"

// Fiscal identifiers: access keys, CNPJ/CPF, GTIN, states.
class TFuncoesFiscais {
 public:
  // Splits a 44-digit access key into `pChaveAcesso` and checks its state, month of issue,
  // CNPJ (or CPF) and check digit. Returns true; a rejected key raises Exception with the reason
  // of the first failing check.
  bool ValidaChaveAcesso(std::string_view pChave, TChaveAcesso& pChaveAcesso) const;

  // Whether the text is a CNPJ (14 bare digits, blanks around allowed) or a CPF (its first 11
  // characters, digits only) with correct check digits. Never raises.
  bool ValidaCNPJCPF(std::string_view pCNPJCPF, TTipoPessoa pTipoPessoa) const;

  // Modulus-11 check digit of a code of digits ("0" to "9"); EConvertError on any other character.
  std::string Mod11(std::string_view pCodigo) const;

  // 12345678909 -> 123.456.789-09 (below 12 characters); 12345678000195 -> 12.345.678/0001-95.
  std::string FormataCNPJCPF(std::string_view pCNPJCPF) const;

  // Whether the code is a GTIN-8/12/13/14 with a correct modulo-10 check digit.
  bool ValidaCodigoEAN(std::string_view pCodigo) const;

  // Whether the code carries a GS1 Brasil prefix (789 or 790).
  bool ValidaPrefixoEANNacional(std::string_view pCodigo) const;

  // Whether the code has a GTIN length, only digits and a prefix assigned by GS1.
  bool ValidaPrefixoGS1(std::string_view pCodigo) const;

  // The IBGE code of an abbreviation ("SP" -> "35") or, when no abbreviation is given, the
  // abbreviation of a code ("53" -> "DF"); empty when unknown.
  std::string RetornaSiglaOuCodigoUF(std::string_view pSigla, std::string_view pCodigo) const;
};
