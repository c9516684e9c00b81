/*
 * Checks the fiscal validators, formatters and lookups of TFuncoesFiscais, plus the GS1 prefix
 * table, against both fixed cases and generated numbers. The helpers at the top compute check
 * digits on their own, so a generated number is built without calling the code under test and then
 * handed to it. Fixed cases pin exact messages, blank handling and the order of checks, while the
 * loops cover many numbers and every wrong check digit. One constant instance serves all tests,
 * and the generators use fixed seeds, so repeated runs of the same build see the same numbers.
 */
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Util.TabelaGS1.h"
#include "Util.TabelaUF.h"
#include "fiscal/Util.Funcoes.Fiscais.h"
#include "foundation/Util.Exception.h"

namespace {

// Built on the first call and shared by every test. The const reference keeps a test from changing
// state that another test would then see.
const TFuncoesFiscais& F() {
  static const TFuncoesFiscais funcoes;
  return funcoes;
}

// Reference check digits written from the published layouts (weights from the left), independent
// of the code under test.
int DigitoChave(const std::string& chave43) {
  // Written left to right, but the cycle 2 to 9 runs from the right: 43 digits are five full
  // cycles of eight plus three, so the leftmost weight is 4.
  const std::string pesos = "4329876543298765432987654329876543298765432";
  int soma = 0;
  for (std::size_t i = 0; i < 43; ++i) soma += (chave43[i] - '0') * (pesos[i] - '0');
  // Remainders 0 and 1 would give 11 and 10, which do not fit in one digit, so both become 0.
  return soma % 11 < 2 ? 0 : 11 - soma % 11;
}

// The second digit is computed over thirteen digits, including the first check digit, so the order
// matters. For 112223330001 the first sum is 102, remainder 3, digit 8; the second is 120,
// remainder 10, digit 1, giving 11222333000181.
std::string ComDigitosCNPJ(const std::string& base12) {
  const int pesos1[12] = {5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
  const int pesos2[13] = {6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
  int soma = 0;
  for (int i = 0; i < 12; ++i) soma += (base12[i] - '0') * pesos1[i];
  const int d1 = soma % 11 < 2 ? 0 : 11 - soma % 11;
  const std::string com13 = base12 + std::to_string(d1);
  soma = 0;
  for (int i = 0; i < 13; ++i) soma += (com13[i] - '0') * pesos2[i];
  return com13 + std::to_string(soma % 11 < 2 ? 0 : 11 - soma % 11);
}

std::string ComDigitosCPF(const std::string& base9) {
  auto digito = [](const std::string& parte) {
    int soma = 0;
    // Starting at length + 1 lets one lambda serve both digits: weights 10 to 2 over nine digits,
    // then 11 to 2 over ten. For 123456789 the sums are 210 (remainder 1, digit 0) and 255
    // (remainder 2, digit 9), giving 12345678909.
    const int primeiroPeso = static_cast<int>(parte.size()) + 1;
    for (std::size_t i = 0; i < parte.size(); ++i) soma += (parte[i] - '0') * (primeiroPeso - static_cast<int>(i));
    return std::to_string(soma % 11 < 2 ? 0 : 11 - soma % 11);
  };
  const std::string com10 = base9 + digito(base9);
  return com10 + digito(com10);
}

// GS1: pad to 17 data digits and weight 3, 1, 3, ... from the left.
std::string ComDigitoGTIN(const std::string& dados) {
  // Padding makes the last data digit fall on index 16, weight 3, whatever the code length. More
  // than 17 data digits would wrap the unsigned subtraction, so callers must stay within that. For
  // 1234567 the weighted sum is 60, so the digit is 0 and the code 12345670.
  const std::string padded = std::string(17 - dados.size(), '0') + dados;
  int soma = 0;
  for (std::size_t i = 0; i < padded.size(); ++i) soma += (padded[i] - '0') * (i % 2 == 0 ? 3 : 1);
  // The outer modulus turns 10 into 0 when the sum is already a multiple of ten.
  return dados + std::to_string((10 - soma % 10) % 10);
}

// The generator is taken by reference so that successive calls continue its sequence; a copy would
// repeat the same digits. The distribution is not fixed by the C++ standard, so another standard
// library may draw other digits from the same seed.
std::string Digitos(std::mt19937& gerador, std::size_t quantidade) {
  std::uniform_int_distribution<int> digito(0, 9);
  std::string texto;
  for (std::size_t i = 0; i < quantidade; ++i) texto += static_cast<char>('0' + digito(gerador));
  return texto;
}

// An increment from 1 to 9 yields a different digit every time, since the sum wraps at ten; 0 or
// 10 would leave the text valid and break the callers' expectations. The text is taken by value,
// so the caller's number stays intact.
std::string TrocaDigito(std::string texto, std::size_t posicao, int incremento) {
  texto[posicao] = static_cast<char>('0' + (texto[posicao] - '0' + incremento) % 10);
  return texto;
}

// The fields are 35, 2305, 11222333000181, 65, 001, 000000123, 1, 12345678 and the check digit 6.
// Many cases below cut this key at fixed offsets, so a new value must keep the same layout.
const std::string kChaveCNPJ = "35230511222333000181650010000001231123456786";
// The issuer field keeps its 14 positions: three zeros, then the eleven digits of the CPF.
const std::string kChaveCPF = "35230500012345678909650010000001231123456780";

// Turns the outcome into text so that one table can compare class and message together. The class
// name separates a validation failure from a conversion failure, which is also caught here as an
// Exception. A call that does not throw gives "aceita", whatever it returns.
std::string MensagemDe(const std::string& chave) {
  TChaveAcesso partes;
  try {
    F().ValidaChaveAcesso(chave, partes);
  } catch (const Exception& erro) {
    return erro.ClassName() + ": " + erro.Message();
  }
  return "aceita";
}

// ---- access key ----

TEST(ValidaChaveAcesso, SplitsAValidKeyIntoItsParts) {
  TChaveAcesso partes;
  // ASSERT rather than EXPECT, because the parts are worth comparing only once the key was
  // accepted.
  ASSERT_TRUE(F().ValidaChaveAcesso(kChaveCNPJ, partes));
  EXPECT_EQ(partes.UF, "35");
  EXPECT_EQ(partes.AAMM, "2305");
  EXPECT_EQ(partes.CNPJ, "11222333000181");
  // The CPF part is the last eleven digits of the 14-digit issuer field and is filled even when
  // the issuer is a company.
  EXPECT_EQ(partes.CPF, "22333000181");
  EXPECT_EQ(partes.Modelo, "65");
  EXPECT_EQ(partes.Serie, "001");
  EXPECT_EQ(partes.NumeroDFe, "000000123");
  EXPECT_EQ(partes.FormaEmissao, "1");
  EXPECT_EQ(partes.CodigoNumerico, "12345678");
  EXPECT_EQ(partes.DV, "6");
  EXPECT_EQ(partes.Completa, kChaveCNPJ);
  EXPECT_FALSE(partes.IsEmpty());
}

TEST(ValidaChaveAcesso, AcceptsAPersonsKeyWithAValidCPF) {
  TChaveAcesso partes;
  EXPECT_TRUE(F().ValidaChaveAcesso(kChaveCPF, partes));
  EXPECT_EQ(partes.CPF, "12345678909");
}

TEST(ValidaChaveAcesso, ReportsTheFirstFailingCheck) {
  struct Caso {
    std::string chave;
    std::string esperado;
  };
  // Only the last digit of the CPF differs from the valid key. The issuer is checked before the
  // key's own check digit, so the message must be about the CPF.
  const std::string cpfInvalido = "35230500012345678900650010000001231123456780";
  const std::string dvErrado = kChaveCNPJ.substr(0, 43) + "7";
  // The expected order is length, state, date, issuer, check digit. Messages are compared exactly,
  // including the missing full stop in those for the date and the check digit. In " 35" the blank
  // takes the place of a digit, so the length is still 44 and the state field reads " 3", which is
  // not trimmed into a valid code.
  const std::vector<Caso> casos = {
      {kChaveCNPJ.substr(0, 43), "Exception: A chave de acesso deve possuir 44 dígitos."},
      {kChaveCNPJ + "1", "Exception: A chave de acesso deve possuir 44 dígitos."},
      {"", "Exception: A chave de acesso deve possuir 44 dígitos."},
      {"99" + kChaveCNPJ.substr(2), "Exception: A UF da chave de acesso é inválida."},
      {"34" + kChaveCNPJ.substr(2), "Exception: A UF da chave de acesso é inválida."},
      {" 35" + kChaveCNPJ.substr(3), "Exception: A UF da chave de acesso é inválida."},
      // The state is checked before the date: both wrong, the state is reported.
      {"992313" + kChaveCNPJ.substr(6), "Exception: A UF da chave de acesso é inválida."},
      {"352313" + kChaveCNPJ.substr(6), "Exception: A data de emissão da chave de acesso é inválida"},
      {"352300" + kChaveCNPJ.substr(6), "Exception: A data de emissão da chave de acesso é inválida"},
      {"3523x5" + kChaveCNPJ.substr(6), "Exception: A data de emissão da chave de acesso é inválida"},
      {cpfInvalido, "Exception: O CNPJ/CPF da chave de acesso é inválido."},
      {"35230511222333000182650010000001231123456786", "Exception: O CNPJ/CPF da chave de acesso é inválido."},
      {dvErrado, "Exception: O digito verificador da chave de acesso é inválido"},
      // A non-digit after the issuer passes the earlier checks and fails as a conversion.
      {kChaveCNPJ.substr(0, 29) + "X" + kChaveCNPJ.substr(30), "EConvertError: 'X' não é um valor inteiro válido"},
      // "ç" is one character, so the key still has 44 of them.
      {kChaveCNPJ.substr(0, 29) + "ç" + kChaveCNPJ.substr(30), "EConvertError: 'ç' não é um valor inteiro válido"},
      // Blank issuer positions: the CPF is blank and passes; the check digit cannot be computed.
      {"352305" + std::string(14, ' ') + kChaveCNPJ.substr(20), "EConvertError: ' ' não é um valor inteiro válido"},
  };
  // The brackets make leading and trailing blanks visible in a failure report.
  for (const auto& caso : casos) EXPECT_EQ(MensagemDe(caso.chave), caso.esperado) << "[" << caso.chave << "]";
}

TEST(ValidaChaveAcesso, LeavesTheRecordUntouchedWhenTheLengthIsWrong) {
  TChaveAcesso partes;
  // A marker value shows that the length is checked before any part is written; a record cleared
  // on entry would fail here too.
  partes.UF = "antes";
  EXPECT_THROW(F().ValidaChaveAcesso("123", partes), Exception);
  EXPECT_EQ(partes.UF, "antes");
  EXPECT_TRUE(partes.CNPJ.empty());
}

TEST(ValidaChaveAcesso, ClearsACPFOfZeroAndLetsItPass) {
  // Positions 10-19 blank and 20 "0": the CPF is "0", cleared; the failure comes only from the
  // blanks reaching the check digit.
  TChaveAcesso partes;
  // Adds up to 44 characters: 6 + 13 + 1 + 24. The last eleven issuer positions are therefore ten
  // blanks and a zero.
  const std::string chave = "352305" + std::string(13, ' ') + "0" + kChaveCNPJ.substr(20);
  EXPECT_THROW(F().ValidaChaveAcesso(chave, partes), EConvertError);
  // Unlike a wrong length, a later failure leaves the parts already split in the record, so the
  // cleared CPF can still be read after the exception.
  EXPECT_EQ(partes.CPF, "");
}

TEST(ValidaChaveAcesso, BuiltKeysValidateAndEveryOtherCheckDigitFails) {
  std::mt19937 gerador(20240501);
  for (int i = 0; i < 200; ++i) {
    // The index wraps around the table, so the keys go through the states in turn.
    const auto& estado = TabelaUF()[static_cast<std::size_t>(i) % TabelaUF().size()];
    // Adding 101 and dropping the first character gives a two-digit month from 01 to 12: for i =
    // 4, 105 becomes "05".
    const std::string mes = std::to_string(101 + i % 12).substr(1);
    // The pieces are 2 for the state, 2 for the year, 2 for the month, 14 for the CNPJ and 23
    // random digits, 43 in all. The CNPJ needs valid check digits, or the issuer check would
    // reject the key before its own digit is reached.
    const std::string corpo = std::string(estado.Codigo) + Digitos(gerador, 2) + mes +
                              ComDigitosCNPJ(Digitos(gerador, 12)) + Digitos(gerador, 23);
    ASSERT_EQ(corpo.size(), 43u);
    const int dv = DigitoChave(corpo);
    EXPECT_EQ(F().Mod11(corpo), std::to_string(dv)) << corpo;
    TChaveAcesso partes;
    EXPECT_TRUE(F().ValidaChaveAcesso(corpo + std::to_string(dv), partes)) << corpo;
    // Adds 1 to 9 modulo ten, so the result is never the right digit, and the distance changes
    // from key to key. With dv = 6 and i = 5 the sum is 12 and the digit 2.
    const std::string outro = std::to_string((dv + 1 + i % 9) % 10);
    EXPECT_EQ(MensagemDe(corpo + outro), "Exception: O digito verificador da chave de acesso é inválido") << corpo;
  }
}

TEST(TChaveAcesso, IsEmptyWhenAnyPartButTheCPFIsBlank) {
  TChaveAcesso cheia;
  ASSERT_TRUE(F().ValidaChaveAcesso(kChaveCNPJ, cheia));
  // Pointers to members let one loop blank each part in turn. A new part that counts for IsEmpty
  // has to be added here to be covered; CPF is left out on purpose and tested below.
  std::string TChaveAcesso::*partes[] = {
      &TChaveAcesso::UF,    &TChaveAcesso::AAMM,      &TChaveAcesso::CNPJ,         &TChaveAcesso::Modelo,
      &TChaveAcesso::Serie, &TChaveAcesso::NumeroDFe, &TChaveAcesso::FormaEmissao, &TChaveAcesso::CodigoNumerico,
      &TChaveAcesso::DV,    &TChaveAcesso::Completa};
  for (auto parte : partes) {
    auto copia = cheia;
    // Two blanks rather than an empty string, to show that a part holding only spaces counts as
    // missing.
    copia.*parte = "  ";
    EXPECT_TRUE(copia.IsEmpty());
  }
  auto semCPF = cheia;
  semCPF.CPF.clear();
  EXPECT_FALSE(semCPF.IsEmpty());
  EXPECT_TRUE(TChaveAcesso{}.IsEmpty());
}

// ---- CNPJ / CPF ----

TEST(ValidaCNPJCPF, Cases) {
  struct Caso {
    std::string texto;
    TTipoPessoa tipo;
    bool valido;
  };
  // The two types treat surrounding text differently: a CNPJ may have blanks around it, while a
  // CPF with a leading blank fails and anything after its eleventh digit is ignored. Punctuation
  // is refused for both. 00000000000 and 11111111111 have arithmetically correct check digits, as
  // does the CNPJ of zeros, so they fail only because repeated digits are refused.
  const std::vector<Caso> casos = {
      {"11222333000181", tpJuridica, true},
      {"12345678000195", tpJuridica, true},
      {"  11222333000181 ", tpJuridica, true},
      {"11222333000182", tpJuridica, false},
      {"11222333000191", tpJuridica, false},
      {"11.222.333/0001-81", tpJuridica, false},
      {"1122233300018", tpJuridica, false},
      {"112223330001811", tpJuridica, false},
      {"11111111111111", tpJuridica, false},
      {"00000000000000", tpJuridica, false},
      {"112223330001 81", tpJuridica, false},
      {"12345678909", tpFisica, true},
      {"52998224725", tpFisica, true},
      {"12345678909abc", tpFisica, true},
      {"12345678909", tpJuridica, false},
      {"11222333000181", tpFisica, false},
      {"12345678900", tpFisica, false},
      {"12345678919", tpFisica, false},
      {"123.456.789-09", tpFisica, false},
      {" 12345678909", tpFisica, false},
      {"00000000000", tpFisica, false},
      {"11111111111", tpFisica, false},
      {"", tpFisica, false},
      {"", tpJuridica, false},
      {"abc", tpFisica, false},
  };
  for (const auto& caso : casos) {
    EXPECT_EQ(F().ValidaCNPJCPF(caso.texto, caso.tipo), caso.valido)
        << "[" << caso.texto << "] " << static_cast<int>(caso.tipo);
  }
}

TEST(ValidaCNPJCPF, NumbersWithCorrectCheckDigitsPassAndAnyChangedDigitFails) {
  std::mt19937 gerador(7);
  for (int i = 0; i < 300; ++i) {
    const auto cnpj = ComDigitosCNPJ(Digitos(gerador, 12));
    const auto cpf = ComDigitosCPF(Digitos(gerador, 9));
    // A number made of one repeated digit is refused even with correct check digits, so a random
    // draw of that kind must not be expected to pass.
    if (cnpj != std::string(14, cnpj[0])) {
      EXPECT_TRUE(F().ValidaCNPJCPF(cnpj, tpJuridica)) << cnpj;
    }
    if (cpf != std::string(11, cpf[0])) {
      EXPECT_TRUE(F().ValidaCNPJCPF(cpf, tpFisica)) << cpf;
    }
    for (int incremento = 1; incremento <= 9; ++incremento) {
      // Zero-based positions 12 and 13 are the two check digits of a CNPJ, as 9 and 10 are those
      // of a CPF below. Each is replaced by all nine other digits.
      for (std::size_t posicao : {12u, 13u}) {
        EXPECT_FALSE(F().ValidaCNPJCPF(TrocaDigito(cnpj, posicao, incremento), tpJuridica)) << cnpj;
      }
      for (std::size_t posicao : {9u, 10u}) {
        EXPECT_FALSE(F().ValidaCNPJCPF(TrocaDigito(cpf, posicao, incremento), tpFisica)) << cpf;
      }
    }
  }
}

// ---- modulus 11 ----

TEST(Mod11, Cases) {
  struct Caso {
    std::string codigo;
    std::string digito;
  };
  // Weights run 2 to 9 from the right, and outer blanks are trimmed. For 261533 the sum is 6 + 9 +
  // 20 + 5 + 36 + 14 = 90, remainder 2, digit 9. Nine nines give 396 + 18 = 414, remainder 7,
  // digit 4; a ninth weight of 10 would give 9 instead. An empty code has sum 0 and digit 0.
  const std::vector<Caso> casos = {
      {"", "0"},         {"0", "0"},         {"1", "9"},      {"5", "1"},
      {"6", "0"},  // 12 % 11 == 1
      {"11", "6"},       {" 11 ", "6"},      {"261533", "9"}, {"3523051122233300018165001000000123112345678", "6"},
      {"99999999", "0"}, {"999999999", "4"},  // the weights start again at 2 after 9
  };
  for (const auto& caso : casos) EXPECT_EQ(F().Mod11(caso.codigo), caso.digito) << "[" << caso.codigo << "]";
}

TEST(Mod11, RejectsANonDigitNamingIt) {
  // A blank inside the code is an error, although blanks around it are trimmed. The accented
  // letter covers a character of more than one byte.
  for (const std::string codigo : {"12a4", "1 2", "1-2", "1é"})
    EXPECT_THROW(F().Mod11(codigo), EConvertError) << codigo;
  // The loop above already requires this code to throw, so only the wording matters here: the
  // message must name the offending character.
  try {
    F().Mod11("12a4");
  } catch (const EConvertError& erro) {
    EXPECT_NE(erro.Message().find("'a'"), std::string::npos) << erro.Message();
  }
}

// ---- formatting ----

TEST(FormataCNPJCPF, Cases) {
  EXPECT_EQ(F().FormataCNPJCPF("12345678909"), "123.456.789-09");
  EXPECT_EQ(F().FormataCNPJCPF("12345678000195"), "12.345.678/0001-95");
  // The length alone picks the mask and nothing is validated. Three digits take the CPF mask, and
  // the missing positions become blanks while the punctuation stays.
  EXPECT_EQ(F().FormataCNPJCPF("123"), "123.   .   -  ");
  // Twelve digits already take the CNPJ mask, with the two check positions blank. In the next line
  // the fifteenth digit is kept after the mask rather than cut.
  EXPECT_EQ(F().FormataCNPJCPF("123456789012"), "12.345.678/9012-  ");
  EXPECT_EQ(F().FormataCNPJCPF("123456789012345"), "12.345.678/9012-345");
  EXPECT_EQ(F().FormataCNPJCPF(""), "   .   .   -  ");
}

// ---- GTIN ----

TEST(ValidaCodigoEAN, Cases) {
  struct Caso {
    std::string codigo;
    bool valido;
  };
  // Accepted lengths are 8, 12, 13 and 14, and blanks are not trimmed. 789123456789 has a valid
  // length but fails on its digit: the weighted sum of the first eleven is 132, which calls for 8,
  // not 9.
  const std::vector<Caso> casos = {
      {"7891234567895", true},    {"7891234567896", false},
      {"12345670", true},         {"12345671", false},
      {"036000291452", true},     {"036000291453", false},
      {"17891234567892", true},   {"17891234567893", false},
      {"78912345678", false},     {"789123456789", false},
      {"7891234567895 ", false},  {" 7891234567895", false},
      {"789123456789A", false},   {"", false},
      {"123456789012345", false},
  };
  for (const auto& caso : casos) EXPECT_EQ(F().ValidaCodigoEAN(caso.codigo), caso.valido) << "[" << caso.codigo << "]";
}

TEST(ValidaCodigoEAN, BuiltCodesPassAndEveryOtherCheckDigitFails) {
  std::mt19937 gerador(99);
  for (int i = 0; i < 200; ++i) {
    for (std::size_t tamanho : {8u, 12u, 13u, 14u}) {
      // One data digit fewer than the length, since the helper appends the check digit.
      const auto codigo = ComDigitoGTIN(Digitos(gerador, tamanho - 1));
      EXPECT_TRUE(F().ValidaCodigoEAN(codigo)) << codigo;
      for (int incremento = 1; incremento <= 9; ++incremento) {
        EXPECT_FALSE(F().ValidaCodigoEAN(TrocaDigito(codigo, tamanho - 1, incremento))) << codigo;
      }
    }
  }
}

TEST(ValidaPrefixoEANNacional, Cases) {
  EXPECT_TRUE(F().ValidaPrefixoEANNacional("7891234567895"));
  EXPECT_TRUE(F().ValidaPrefixoEANNacional("7901234567895"));
  // Outer blanks are trimmed, and three digits are enough: neither the length nor the check digit
  // is examined. A leading zero is not skipped, so 0789 fails below.
  EXPECT_TRUE(F().ValidaPrefixoEANNacional("  789"));
  EXPECT_FALSE(F().ValidaPrefixoEANNacional("7881234567895"));
  EXPECT_FALSE(F().ValidaPrefixoEANNacional("0789123456789"));
  EXPECT_FALSE(F().ValidaPrefixoEANNacional("78"));
  EXPECT_FALSE(F().ValidaPrefixoEANNacional(""));
}

TEST(ValidaPrefixoGS1, Cases) {
  struct Caso {
    std::string codigo;
    bool valido;
  };
  // The check digit plays no part: 13900000 passes although its digit should be 7. In a 14-digit
  // code the prefix is read after the first digit, since 178 lies in no range but 17891234567892
  // passes on 789. Within prefix 000, the cases with four leading zeros pass and those with five
  // fail.
  const std::vector<Caso> casos = {
      {"7891234567895", true},
      {"12345670", true},
      {"036000291452", true},
      {" 7891234567895 ", true},
      {"1401234567892", false},
      {"789123456", false},
      {"7891234567", false},
      {"78912345678", false},
      {"789123456789512", false},
      {"", false},
      {"   ", false},
      {"78912345678A5", false},
      {"0000012345678", false},
      {"00000123", false},
      {"0000123456789", true},
      {"0001234567890", true},
      {"0009234567890", true},
      {"9912345678901", true},
      {"00009123", true},
      {"00001999", true},
      {"17891234567892", true},
      {"14000000", false},
      {"00099999", true},
      {"13900000", true},
      {"2001234567890", true},
      {"3801234567890", true},
      {"3811234567890", false},
  };
  for (const auto& caso : casos) EXPECT_EQ(F().ValidaPrefixoGS1(caso.codigo), caso.valido) << "[" << caso.codigo << "]";
}

// The published ranges; every prefix of a 13-digit code is checked against them.
std::set<int> PrefixosPublicados() {
  // Adjacent literals join into one string, so the comma closing each line is needed to keep its
  // last range apart from the next. Every bound has three digits, which the fixed offsets below
  // rely on; the order of the ranges does not matter.
  const std::string faixas =
      "000-019,020-029,030-039,040-049,050-059,060-139,200-299,300-379,380,383,385,387,389,400-440,450-459,"
      "490-499,460-469,470,471,474,475,476,477,478,479,480,481,482,483,484,485,486,487,488,489,500-509,520-521,"
      "528,529,530,531,535,539,540-549,560,569,570-579,590,594,599,600-601,603,604,608,609,611,613,615,616,618,"
      "619,620,621,622,623,624,625,626,627,628,629,640-649,690-699,700-709,729,730-739,740,741,742,743,744,745,"
      "746,750,754-755,759,760-769,770-771,773,775,777,778-779,780,784,786,789-790,800-839,840-849,850,858,859,"
      "860,865,867,868-869,870-879,880,884,885,888,890,893,896,899,900-919,930-939,940-949,950,951,955,958,"
      "960-969,977,978-979,980,981-984,990-999";
  std::set<int> prefixos;
  std::stringstream lista(faixas);
  std::string faixa;
  while (std::getline(lista, faixa, ',')) {
    const int inicio = std::stoi(faixa.substr(0, 3));
    // An entry without a dash is a range of one: "380" gives 380 to 380, while "060-139" gives 60
    // to 139.
    const int fim = faixa.size() > 3 ? std::stoi(faixa.substr(4, 3)) : inicio;
    for (int p = inicio; p <= fim; ++p) prefixos.insert(p);
  }
  return prefixos;
}

TEST(ValidaPrefixoGS1, FollowsThePublishedRangesForEveryPrefix) {
  const auto publicados = PrefixosPublicados();
  // Prefix 000 is left out because acceptance there depends on the digits that follow, which the
  // fixed cases cover.
  for (int prefixo = 1; prefixo <= 999; ++prefixo) {
    // Adding 1000 and dropping the first character keeps the leading zeros: 7 becomes "007", and
    // ten zeros complete the 13 digits.
    std::string codigo = std::to_string(prefixo + 1000).substr(1) + "0000000000";
    EXPECT_EQ(F().ValidaPrefixoGS1(codigo), publicados.count(prefixo) == 1) << codigo;
  }
}

TEST(TabelaPrefixosGS1, HoldsTheRangesWithoutOverlapAndWithTheirUses) {
  const auto& tabela = TabelaPrefixosGS1();
  std::set<int> cobertos;
  // Matched by exact bounds, so splitting or merging one of these rows in the table fails the flag
  // check even if the same prefixes remain covered.
  const std::set<std::pair<int, int>> especiais = {{20, 29},   {40, 49},   {50, 59},   {200, 299},
                                                   {950, 950}, {951, 951}, {960, 969}, {977, 977},
                                                   {978, 979}, {980, 980}, {981, 984}, {990, 999}};
  for (const auto& faixa : tabela) {
    EXPECT_LE(faixa.fxPrefixIni, faixa.fxPrefixFim);
    EXPECT_FALSE(faixa.fxPaisNome.empty()) << faixa.fxPrefixIni;
    EXPECT_EQ(faixa.indEsp, especiais.count({faixa.fxPrefixIni, faixa.fxPrefixFim}) ? 1 : 0) << faixa.fxPrefixIni;
    // The insertion reports false for a prefix already present, which is how an overlap between
    // two rows shows up.
    for (int p = faixa.fxPrefixIni; p <= faixa.fxPrefixFim; ++p) EXPECT_TRUE(cobertos.insert(p).second) << p;
    if (faixa.fxPrefixIni == 789) {
      EXPECT_EQ(faixa.fxPaisNome, "GS1 Brasil");
    }
  }
  // Set equality catches both directions: a published prefix missing from the table and a table
  // prefix that was never published.
  EXPECT_EQ(cobertos, PrefixosPublicados());
}

// ---- states ----

TEST(RetornaSiglaOuCodigoUF, Cases) {
  struct Caso {
    std::string sigla;
    std::string codigo;
    std::string esperado;
  };
  // A non-blank abbreviation wins and the code is then ignored, so "XX" with 53 gives an empty
  // result instead of falling back to DF. Both inputs are trimmed, and the abbreviation is
  // case-sensitive.
  const std::vector<Caso> casos = {
      {"SP", "", "35"}, {"SP", "53", "35"}, {"", "53", "DF"}, {"sp", "", ""},     {"XX", "53", ""},
      {"", "", ""},     {" ", "11", "RO"},  {"", "99", ""},   {" RS ", "", "43"}, {"", " 12 ", "AC"},
  };
  for (const auto& caso : casos) {
    EXPECT_EQ(F().RetornaSiglaOuCodigoUF(caso.sigla, caso.codigo), caso.esperado)
        << "[" << caso.sigla << "][" << caso.codigo << "]";
  }
}

TEST(RetornaSiglaOuCodigoUF, EveryStateTurnsBothWays) {
  // The pairs are written out instead of read from the state table, so a wrong entry there cannot
  // confirm itself.
  const std::vector<std::pair<std::string, std::string>> estados = {
      {"RO", "11"}, {"AC", "12"}, {"AM", "13"}, {"RR", "14"}, {"PA", "15"}, {"AP", "16"}, {"TO", "17"},
      {"MA", "21"}, {"PI", "22"}, {"CE", "23"}, {"RN", "24"}, {"PB", "25"}, {"PE", "26"}, {"AL", "27"},
      {"SE", "28"}, {"BA", "29"}, {"MG", "31"}, {"ES", "32"}, {"RJ", "33"}, {"SP", "35"}, {"PR", "41"},
      {"SC", "42"}, {"RS", "43"}, {"MS", "50"}, {"MT", "51"}, {"GO", "52"}, {"DF", "53"}};
  for (const auto& [sigla, codigo] : estados) {
    EXPECT_EQ(F().RetornaSiglaOuCodigoUF(sigla, ""), codigo);
    EXPECT_EQ(F().RetornaSiglaOuCodigoUF("", codigo), sigla);
  }
}

}  // namespace
