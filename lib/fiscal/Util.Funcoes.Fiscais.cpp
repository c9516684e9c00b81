/*
 * Checks access keys, CNPJ/CPF numbers and GTINs by recomputing their check digits, and looks up
 * states and GS1 prefixes in constant tables. ValidaChaveAcesso takes the longest path: it slices
 * the key into parts, then hands those parts to the state table, ValidaCNPJCPF and Mod11. The
 * helpers in the unnamed namespace do the arithmetic, and nothing is kept between calls. A
 * character that is not a digit surfaces as EConvertError from ValorDigito; ValidaCNPJCPF turns it
 * into false, while Mod11 lets it reach its caller.
 */
#include "fiscal/Util.Funcoes.Fiscais.h"

#include <algorithm>
#include <array>

#include "foundation/Util.Conversao.h"
#include "foundation/Util.DateTimeParse.h"
#include "foundation/Util.Exception.h"
#include "Util.TabelaGS1.h"
#include "Util.TabelaUF.h"
#include "foundation/Util.Utf8.h"

namespace {

bool EhDigito(char c) { return c >= '0' && c <= '9'; }

// The value of one digit; EConvertError naming any other character.
int ValorDigito(char32_t caractere) { return StrToInt(EncodeUtf8(std::u32string(1, caractere))); }

// Weights 2 to 9 repeating from the rightmost digit; 0 for a remainder of 0 or 1.
int DigitoModulo11(std::u32string_view digitos) {
  // For "123" the sum is 3*2 + 2*3 + 1*4 = 16, the remainder is 5 and the digit is 6.
  int soma = 0;
  int peso = 2;
  for (auto digito = digitos.rbegin(); digito != digitos.rend(); ++digito) {
    soma += ValorDigito(*digito) * peso;
    peso = peso == 9 ? 2 : peso + 1;
  }
  const int resto = soma % 11;
  // Remainders 0 and 1 would give 11 and 10, which do not fit in one digit.
  return resto < 2 ? 0 : 11 - resto;
}

// Other characters are skipped, not refused, so a masked number passes this count and fails later
// in ValorDigito.
std::size_t QuantidadeDigitos(std::string_view texto) {
  return static_cast<std::size_t>(std::count_if(texto.begin(), texto.end(), EhDigito));
}

// True for an empty text as well; the callers also check the length.
bool SoDigitos(std::string_view texto) { return std::all_of(texto.begin(), texto.end(), EhDigito); }

// An empty text gives true without reaching front(), because all_of then never calls the lambda.
bool TodosIguais(std::u32string_view caracteres) {
  return std::all_of(caracteres.begin(), caracteres.end(), [&](char32_t c) { return c == caracteres.front(); });
}

bool CNPJValido(std::string_view texto) {
  if (QuantidadeDigitos(texto) != 14) return false;
  const auto numero = DecodeUtf8(Trim(texto));
  const std::u32string_view digitos(numero);
  const std::string informados = EncodeUtf8(digitos.substr(digitos.size() - 2));
  // The second digit is computed over the 12 base digits plus the first check digit as informed.
  // For 12345678000195 the sums are 222 and 237, the remainders 2 and 6, and the digits "95".
  const std::string calculados =
      std::to_string(DigitoModulo11(digitos.substr(0, 12))) + std::to_string(DigitoModulo11(digitos.substr(0, 13)));
  return informados == calculados;
}

bool CPFValido(std::string_view texto) {
  if (QuantidadeDigitos(texto) != 11) return false;
  const auto caracteres = DecodeUtf8(texto);
  std::array<int, 11> c{};
  // Eleven digits guarantee at least eleven characters, so the index stays in range. There is no
  // trimming: a blank or a mask character among the first eleven raises EConvertError.
  for (std::size_t i = 0; i < c.size(); ++i) c[i] = ValorDigito(caracteres[i]);
  auto digito = [](int soma) { return soma % 11 < 2 ? 0 : 11 - soma % 11; };
  int soma1 = 0;
  int soma2 = 0;
  // Both sums are built in one pass with weights 10 to 2 and 11 to 3. For 12345678909 they are 210
  // and 255, which give the digits 0 and 9.
  for (int i = 0; i < 9; ++i) {
    soma1 += (10 - i) * c[i];
    soma2 += (11 - i) * c[i];
  }
  const int digito1 = digito(soma1);
  // The first check digit takes part in the second sum with weight 2.
  const int digito2 = digito(soma2 + 2 * digito1);
  return c[9] == digito1 && c[10] == digito2;
}

// The first day of the month of issue, "01/MM/20AA", must read as a date.
bool MesDeEmissaoValido(std::string_view aamm) {
  // The year comes first in the key, so "2403" becomes "01/03/2024".
  const auto data = "01/" + Copy(aamm, 3, 2) + "/20" + Copy(aamm, 1, 2);
  return TryStrToDate(data).has_value();
}

// '0' stands for the next character of the value, anything else is written as it stands; missing
// characters show as blanks and extra ones follow the mask.
std::string AplicaMascara(std::string_view mascara, std::string_view valor) {
  const auto caracteres = DecodeUtf8(valor);
  std::size_t proximo = 0;
  std::u32string resultado;
  for (const char posicao : mascara) {
    if (posicao != '0') {
      resultado += static_cast<char32_t>(posicao);
    } else {
      resultado += proximo < caracteres.size() ? caracteres[proximo++] : U' ';
    }
  }
  resultado += caracteres.substr(std::min(proximo, caracteres.size()));
  return EncodeUtf8(resultado);
}

// Both ends of a range count, and indEsp is not consulted, so restricted ranges match too.
bool PrefixoNaTabela(int prefixo) {
  const auto& tabela = TabelaPrefixosGS1();
  return std::any_of(tabela.begin(), tabela.end(), [prefixo](const TRangePrefixGTIN& faixa) {
    return prefixo >= faixa.fxPrefixIni && prefixo <= faixa.fxPrefixFim;
  });
}

bool TamanhoGTIN(std::size_t tamanho) { return tamanho == 8 || tamanho == 12 || tamanho == 13 || tamanho == 14; }

}  // namespace

bool TFuncoesFiscais::ValidaChaveAcesso(std::string_view pChave, TChaveAcesso& pChaveAcesso) const {
  if (Utf8Length(pChave) != 44) throw Exception("A chave de acesso deve possuir 44 dígitos.");

  auto parte = [&](int posicao, int tamanho) { return Copy(pChave, posicao, tamanho); };
  // The parts are filled in before any of them is checked, so after an exception the caller's
  // structure still holds the slices of the rejected key. CNPJ and CPF overlap on positions 10 to
  // 20, and with a valid CNPJ the CPF field keeps that slice.
  pChaveAcesso.UF = parte(1, 2);
  pChaveAcesso.AAMM = parte(3, 4);
  pChaveAcesso.CNPJ = parte(7, 14);
  pChaveAcesso.CPF = parte(10, 11);
  pChaveAcesso.Modelo = parte(21, 2);
  pChaveAcesso.Serie = parte(23, 3);
  pChaveAcesso.NumeroDFe = parte(26, 9);
  pChaveAcesso.FormaEmissao = parte(35, 1);
  pChaveAcesso.CodigoNumerico = parte(36, 8);
  pChaveAcesso.DV = parte(44, 1);
  pChaveAcesso.Completa = parte(1, 44);

  const auto& estados = TabelaUF();
  if (std::none_of(estados.begin(), estados.end(),
                   [&](const TEstadoUF& estado) { return estado.Codigo == pChaveAcesso.UF; })) {
    throw Exception("A UF da chave de acesso é inválida.");
  }
  if (!MesDeEmissaoValido(pChaveAcesso.AAMM)) throw Exception("A data de emissão da chave de acesso é inválida");

  // An issuer without a valid CNPJ may be a person, whose CPF fills the last 11 positions.
  if (!ValidaCNPJCPF(pChaveAcesso.CNPJ, tpJuridica)) {
    const auto cpf = Trim(pChaveAcesso.CPF);
    if (cpf == "0" || Utf8Length(cpf) > 11) pChaveAcesso.CPF.clear();
    if (!Trim(pChaveAcesso.CPF).empty() && !ValidaCNPJCPF(pChaveAcesso.CPF, tpFisica)) {
      throw Exception("O CNPJ/CPF da chave de acesso é inválido.");
    }
  }

  // The check digit covers the first 43 characters; one that is not a digit makes Mod11 raise
  // EConvertError before the comparison.
  if (pChaveAcesso.DV != Mod11(parte(1, 43))) throw Exception("O digito verificador da chave de acesso é inválido");
  return true;
}

bool TFuncoesFiscais::ValidaCNPJCPF(std::string_view pCNPJCPF, TTipoPessoa pTipoPessoa) const {
  // A repeated digit such as 11111111111 satisfies the check-digit arithmetic, so it has to be
  // refused beforehand.
  if (pCNPJCPF.empty() || TodosIguais(DecodeUtf8(pCNPJCPF))) return false;
  try {
    return pTipoPessoa == tpJuridica ? CNPJValido(pCNPJCPF) : CPFValido(pCNPJCPF);
  } catch (const EConvertError&) {
    return false;
  }
}

std::string TFuncoesFiscais::Mod11(std::string_view pCodigo) const {
  return std::to_string(DigitoModulo11(DecodeUtf8(Trim(pCodigo))));
}

std::string TFuncoesFiscais::FormataCNPJCPF(std::string_view pCNPJCPF) const {
  // A value of 12 or 13 characters takes the CNPJ mask and ends in blanks: "123456780001" gives
  // "12.345.678/0001-" and two spaces.
  const bool pessoaFisica = Utf8Length(pCNPJCPF) < 12;
  return AplicaMascara(pessoaFisica ? "000.000.000-00" : "00.000.000/0000-00", pCNPJCPF);
}

bool TFuncoesFiscais::ValidaCodigoEAN(std::string_view pCodigo) const {
  if (!SoDigitos(pCodigo) || !TamanhoGTIN(pCodigo.size())) return false;
  int soma = 0;
  int peso = 3;
  // The decrement in the condition makes the first digit read the one just left of the check
  // digit, which always has weight 3 whatever the length. For 12345670 the sum is 60.
  for (std::size_t i = pCodigo.size() - 1; i-- > 0;) {
    soma += (pCodigo[i] - '0') * peso;
    peso = peso == 3 ? 1 : 3;
  }
  // The outer remainder turns 10 into 0, as with the sum of 60 above.
  const int digito = (10 - soma % 10) % 10;
  return pCodigo.back() - '0' == digito;
}

bool TFuncoesFiscais::ValidaPrefixoEANNacional(std::string_view pCodigo) const {
  // Only the first three characters after trimming count; neither length nor check digit is
  // tested.
  const auto prefixo = Trim(pCodigo).substr(0, 3);
  return prefixo == "789" || prefixo == "790";
}

bool TFuncoesFiscais::ValidaPrefixoGS1(std::string_view pCodigo) const {
  const auto codigo = Trim(pCodigo);
  if (!TamanhoGTIN(codigo.size()) || !SoDigitos(codigo)) return false;
  if (codigo.starts_with("00000")) return false;
  // Restricted-circulation numbers, coupons and the like carry no company prefix to look up.
  for (const char* livre : {"00001", "0001", "0009", "00009", "99"}) {
    if (codigo.starts_with(livre)) return true;
  }
  // Padding to 14 digits puts the prefix at a fixed place: index 1 for the longer codes, index 6
  // for a GTIN-8, recognised by its six leading zeros. "12345670" becomes "00000012345670" and
  // gives prefix 123.
  const auto gtin14 = std::string(14 - codigo.size(), '0') + codigo;
  const bool gtin8 = gtin14.starts_with("000000");
  const int prefixo = std::stoi(gtin14.substr(gtin8 ? 6 : 1, 3));
  // Prefix 000 is refused whatever the table holds.
  return prefixo != 0 && PrefixoNaTabela(prefixo);
}

std::string TFuncoesFiscais::RetornaSiglaOuCodigoUF(std::string_view pSigla, std::string_view pCodigo) const {
  const auto sigla = Trim(pSigla);
  const auto codigo = Trim(pCodigo);
  for (const auto& estado : TabelaUF()) {
    // A given abbreviation takes precedence: if it is unknown the result is empty, even when the
    // code would match. The comparison is case-sensitive.
    if (!sigla.empty()) {
      if (estado.Sigla == sigla) return std::string(estado.Codigo);
    } else if (!codigo.empty() && estado.Codigo == codigo) {
      return std::string(estado.Sigla);
    }
  }
  return {};
}
