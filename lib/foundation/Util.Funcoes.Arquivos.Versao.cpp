#include "foundation/Util.Funcoes.Arquivos.h"

#include "foundation/Util.Utf8.h"

int TFuncoesArquivos::VersaoEmNumero(std::string_view pVersao) const {
  if (Trim(pVersao).empty()) return 0;
  // A tag in parentheses ("(RC)") is not part of the number.
  const auto versao = pVersao.substr(0, pVersao.find('('));

  // The letters A to G stand for the digits 1 to 6 and 0.
  constexpr std::string_view letras = "ABCDEFG";
  constexpr std::string_view digitosDasLetras = "1234560";
  std::string digitos;
  for (const char c : versao) {
    const char maiuscula = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    if (c >= '0' && c <= '9') {
      digitos += c;
    } else if (const auto letra = letras.find(maiuscula); letra != std::string_view::npos) {
      digitos += digitosDasLetras[letra];
    }
    if (digitos.size() == 7) break;
  }
  if (digitos.empty()) return 0;
  if (digitos.size() == 6) digitos += '0';
  return std::stoi(digitos);
}
