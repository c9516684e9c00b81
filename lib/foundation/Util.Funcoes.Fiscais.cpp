/*
 * Checks, splits and formats Brazilian fiscal identifiers and looks up GS1 prefixes and states in
 * tables. An access key is cut into its parts first, then its state, month, issuer and check digit
 * are tested in that order, reusing the public CNPJ/CPF and modulo 11 methods. A bad access key
 * raises an Exception naming the failed part, while the other validators answer false. Helpers
 * signal a character that is not a digit with EConvertError, which the CNPJ/CPF check turns into
 * false and Mod11 passes on to its caller.
 */
#include "Util.Funcoes.Fiscais.h"

#include <algorithm>
#include <array>
#include <vector>

#include "Util.Caracteres.h"
#include "Util.DateTime.h"
#include "Util.Exception.h"
#include "Util.TabelaGS1.h"
#include "Util.TabelaUF.h"

namespace {

using caracteres::Apara;
using caracteres::EhDigito;

// Takes one character as a string, since the text is split into whole characters that may span
// several bytes.
int ValorDigito(const std::string& caractere) {
  if (caractere.size() != 1 || !EhDigito(caractere[0])) {
    throw EConvertError("'" + caractere + "' não é um valor inteiro válido");
  }
  return caractere[0] - '0';
}

// Weights 2 to 9 repeating from the rightmost digit; 0 for a remainder of 0 or 1.
int DigitoModulo11(const std::vector<std::string>& digitos) {
  // For 123 the sum is 3*2 + 2*3 + 1*4 = 16, the remainder is 5 and the digit is 6. No digits at
  // all give 0.
  int soma = 0;
  int peso = 2;
  for (auto digito = digitos.rbegin(); digito != digitos.rend(); ++digito) {
    soma += ValorDigito(*digito) * peso;
    // The ninth digit from the right starts again at weight 2.
    peso = peso == 9 ? 2 : peso + 1;
  }
  const int resto = soma % 11;
  return resto < 2 ? 0 : 11 - resto;
}

// The caller must make sure that at least `quantidade` characters exist, as the range is not
// checked here.
std::vector<std::string> Primeiros(const std::vector<std::string>& caracteresTexto, std::size_t quantidade) {
  return {caracteresTexto.begin(), caracteresTexto.begin() + static_cast<std::ptrdiff_t>(quantidade)};
}

std::size_t QuantidadeDigitos(std::string_view texto) {
  return static_cast<std::size_t>(std::count_if(texto.begin(), texto.end(), EhDigito));
}

bool SoDigitos(std::string_view texto) { return std::all_of(texto.begin(), texto.end(), EhDigito); }

bool TodosIguais(const std::vector<std::string>& caracteresTexto) {
  return std::all_of(caracteresTexto.begin(), caracteresTexto.end(),
                     [&](const std::string& c) { return c == caracteresTexto.front(); });
}

bool CNPJValido(std::string_view texto) {
  // Punctuation is not counted here, but a masked number still fails later, when a dot among the
  // first characters raises EConvertError. The count also guarantees the 14 characters that the
  // indexing below relies on.
  if (QuantidadeDigitos(texto) != 14) return false;
  const auto numero = caracteres::Separa(Apara(texto));
  const std::string informados = numero[numero.size() - 2] + numero[numero.size() - 1];
  // The second digit is computed over the first 13 characters, the typed first digit included. For
  // 112223330001 the sum 102 gives 8, and with that 8 appended the sum 120 gives 1, so the ending
  // must be 81.
  const std::string calculados = std::to_string(DigitoModulo11(Primeiros(numero, 12))) +
                                 std::to_string(DigitoModulo11(Primeiros(numero, 13)));
  return informados == calculados;
}

bool CPFValido(std::string_view texto) {
  if (QuantidadeDigitos(texto) != 11) return false;
  const auto caracteresTexto = caracteres::Separa(texto);
  std::array<int, 11> c{};
  for (std::size_t i = 0; i < c.size(); ++i) c[i] = ValorDigito(caracteresTexto[i]);
  auto digito = [](int soma) { return soma % 11 < 2 ? 0 : 11 - soma % 11; };
  int soma1 = 0;
  int soma2 = 0;
  // The weights run from 10 down to 2 for the first digit and from 11 down to 3 for the second,
  // whose last weight, 2, goes to the computed first digit. For 111444777 the sums are 162 and 198
  // + 2*3 = 204, giving 3 and 5.
  for (int i = 0; i < 9; ++i) {
    soma1 += (10 - i) * c[i];
    soma2 += (11 - i) * c[i];
  }
  const int digito1 = digito(soma1);
  const int digito2 = digito(soma2 + 2 * digito1);
  return c[9] == digito1 && c[10] == digito2;
}

// "01/MM/20AA" read as day, month and year: a month of issue that is a real month.
bool MesDeEmissaoValido(const std::string& aamm) {
  // Testing size and digits first keeps std::stoi from throwing; "2413" passes here and is refused
  // as month 13.
  if (aamm.size() != 4 || !SoDigitos(aamm)) return false;
  const int ano = 2000 + std::stoi(aamm.substr(0, 2));
  const int mes = std::stoi(aamm.substr(2, 2));
  return IsValidDate(ano, mes, 1);
}

// '0' stands for the next character of the value, anything else is written as it stands; missing
// characters show as blanks and extra ones follow the mask.
std::string AplicaMascara(std::string_view mascara, std::string_view valor) {
  const auto caracteresValor = caracteres::Separa(valor);
  std::size_t proximo = 0;
  std::string resultado;
  for (const char posicao : mascara) {
    if (posicao != '0') {
      resultado += posicao;
    } else if (proximo < caracteresValor.size()) {
      resultado += caracteresValor[proximo++];
    } else {
      resultado += ' ';
    }
  }
  // With the CPF mask, "123" gives "123.   .   -  ", while a twelfth character would land after
  // the mask.
  for (; proximo < caracteresValor.size(); ++proximo) resultado += caracteresValor[proximo];
  return resultado;
}

bool PrefixoNaTabela(int prefixo) {
  const auto& tabela = TabelaPrefixosGS1();
  // Both ends of a range belong to it, and the scan does not depend on the order of the table.
  return std::any_of(tabela.begin(), tabela.end(), [prefixo](const TRangePrefixGTIN& faixa) {
    return prefixo >= faixa.fxPrefixIni && prefixo <= faixa.fxPrefixFim;
  });
}

bool TamanhoGTIN(std::size_t tamanho) { return tamanho == 8 || tamanho == 12 || tamanho == 13 || tamanho == 14; }

}  // namespace

bool TFuncoesFiscais::ValidaChaveAcesso(std::string_view pChave, TChaveAcesso& pChaveAcesso) const {
  const auto chave = caracteres::Separa(pChave);
  // This length test must stay first, because the cuts below index up to position 44 without
  // checking.
  if (chave.size() != 44) throw Exception("A chave de acesso deve possuir 44 dígitos.");

  auto parte = [&](std::size_t posicao, std::size_t tamanho) {
    std::string texto;
    for (std::size_t i = posicao - 1; i < posicao - 1 + tamanho; ++i) texto += chave[i];
    return texto;
  };
  // The output is filled before the remaining checks, so a caller that catches their Exception
  // still finds the parts there. Positions count from 1, and the CPF overlaps the last 11 of the
  // 14 CNPJ positions.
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
    const auto cpf = Apara(pChaveAcesso.CPF);
    if (cpf == "0" || caracteres::Conta(cpf) > 11) pChaveAcesso.CPF.clear();
    if (!Apara(pChaveAcesso.CPF).empty() && !ValidaCNPJCPF(pChaveAcesso.CPF, tpFisica)) {
      throw Exception("O CNPJ/CPF da chave de acesso é inválido.");
    }
  }

  // The digit is computed over the 43 characters before it and compared as text.
  if (pChaveAcesso.DV != Mod11(parte(1, 43))) throw Exception("O digito verificador da chave de acesso é inválido");
  return true;
}

bool TFuncoesFiscais::ValidaCNPJCPF(std::string_view pCNPJCPF, TTipoPessoa pTipoPessoa) const {
  // Repeated digits are refused up front because they can satisfy the arithmetic: 11111111111
  // yields the check digits 1 and 1.
  if (pCNPJCPF.empty() || TodosIguais(caracteres::Separa(pCNPJCPF))) return false;
  try {
    return pTipoPessoa == tpJuridica ? CNPJValido(pCNPJCPF) : CPFValido(pCNPJCPF);
  } catch (const EConvertError&) {
    return false;
  }
}

std::string TFuncoesFiscais::Mod11(std::string_view pCodigo) const {
  // Blank input gives "0", and a character other than a digit raises EConvertError.
  return std::to_string(DigitoModulo11(caracteres::Separa(Apara(pCodigo))));
}

std::string TFuncoesFiscais::FormataCNPJCPF(std::string_view pCNPJCPF) const {
  // Every character counts towards the choice of mask, so the text is expected without
  // punctuation. Nothing is validated here.
  const bool pessoaFisica = caracteres::Conta(pCNPJCPF) < 12;
  return AplicaMascara(pessoaFisica ? "000.000.000-00" : "00.000.000/0000-00", pCNPJCPF);
}

bool TFuncoesFiscais::ValidaCodigoEAN(std::string_view pCodigo) const {
  if (!SoDigitos(pCodigo) || !TamanhoGTIN(pCodigo.size())) return false;
  int soma = 0;
  int peso = 3;
  // The decrement happens in the condition, so the walk begins just left of the check digit, with
  // weight 3. For 12345670 the sum is 60, and the outer % 10 turns the resulting 10 into 0.
  for (std::size_t i = pCodigo.size() - 1; i-- > 0;) {
    soma += (pCodigo[i] - '0') * peso;
    peso = peso == 3 ? 1 : 3;
  }
  const int digito = (10 - soma % 10) % 10;
  return pCodigo.back() - '0' == digito;
}

bool TFuncoesFiscais::ValidaPrefixoEANNacional(std::string_view pCodigo) const {
  // The first three characters alone decide; length and check digit are not looked at.
  const auto prefixo = Apara(pCodigo).substr(0, 3);
  return prefixo == "789" || prefixo == "790";
}

bool TFuncoesFiscais::ValidaPrefixoGS1(std::string_view pCodigo) const {
  const auto codigo = Apara(pCodigo);
  if (!TamanhoGTIN(codigo.size()) || !SoDigitos(codigo)) return false;
  if (codigo.starts_with("00000")) return false;
  // Restricted-circulation numbers, coupons and the like carry no company prefix to look up.
  for (const char* livre : {"00001", "0001", "0009", "00009", "99"}) {
    if (codigo.starts_with(livre)) return true;
  }
  // Padding to 14 digits lets one rule find the prefix: six leading zeros mark the short form,
  // read from index 6, and otherwise the first digit is skipped. Both 78912342 and a 13-digit code
  // beginning with 789 yield 789.
  const auto gtin14 = std::string(14 - codigo.size(), '0') + codigo;
  const bool gtin8 = gtin14.starts_with("000000");
  const int prefixo = std::stoi(gtin14.substr(gtin8 ? 6 : 1, 3));
  return prefixo != 0 && PrefixoNaTabela(prefixo);
}

std::string TFuncoesFiscais::RetornaSiglaOuCodigoUF(std::string_view pSigla, std::string_view pCodigo) const {
  const auto sigla = Apara(pSigla);
  const auto codigo = Apara(pCodigo);
  for (const auto& estado : TabelaUF()) {
    // A given abbreviation takes precedence: if it is not in the table the result is empty, even
    // when a code was passed too.
    if (!sigla.empty()) {
      if (estado.Sigla == sigla) return std::string(estado.Codigo);
    } else if (!codigo.empty() && estado.Codigo == codigo) {
      return std::string(estado.Sigla);
    }
  }
  return {};
}
