#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>

// Classes of characters that the text helpers recognise, each with its bit in TCaracteres.
enum TCaractere : std::uint8_t {
  ccEspeciais = 0,
  ccSimbolos = 1,
  ccAlfa = 2,
  ccNormais = 3,
  ccSimbolosPerigosos = 4,
};

// A set of character classes: TCaracteres{ccAlfa, ccNormais}.
class TCaracteres {
 public:
  constexpr TCaracteres() = default;
  constexpr TCaracteres(std::initializer_list<TCaractere> classes) {
    for (const TCaractere c : classes) bits_ = static_cast<std::uint8_t>(bits_ | (1u << c));
  }
  constexpr bool Contem(TCaractere c) const { return (bits_ & (1u << c)) != 0; }
  constexpr bool Vazio() const { return bits_ == 0; }

 private:
  std::uint8_t bits_ = 0;
};

// Text and numbers. Texts are UTF-8 and positions count characters from 1 ("ç" is one
// character). The byte routines (AsciiToHex, StrToAnsiChar, StrCrypt) work on the bytes of the
// text as given: the system's 8-bit code page here is UTF-8. No member keeps state.
class TFuncoesTexto {
 public:
  // The five character lists, position by position: an accented letter pairs with the plain
  // letter at the same position (the euro sign with "C").
  static constexpr std::u32string_view ListaNormais = U"aaaaaaeeeeiiiiooooouuuucyynAAAAAAEEEEIIIIOOOOOUUUUCYYNC";
  static constexpr std::u32string_view ListaAlfa = U"àáâãäåèéêëìíîïòóôõöùúûüçýÿñÀÁÂÃÄÅÈÉÊËÌÍÎÏÒÓÔÕÖÙÚÛÜÇÝŸÑ€";
  static constexpr std::u32string_view ListaEspeciais = U"&;ØøÐÞþðÆßæ¼½¡¾£©¥®§ª¤²¦³«¹¬¯µº¶´·¨°±¸»¿×¢÷^;ºª`~";
  static constexpr std::u32string_view ListaSimbolos = U"\\/*-+[]{}()_=*''\"!?|<>#$%@&;:,.";
  static constexpr std::u32string_view ListaSimbolosPerigosos = U"\\*+[]{}_''\"|<>#$%@&";

  // Padding and trimming. A width of 0 or less: StrZero gives the trimmed text, PadL the text
  // unchanged, RetornaEspaco nothing.
  std::string StrZero(std::string_view pValor, int pTamanho) const;
  std::string PadL(std::string_view pString, int pTamanho) const;
  std::string PadR(std::string_view pString, int pTamanho) const;
  std::string PadC(std::string_view pString, int pTamanho) const;
  std::string RetornaEspaco(int pTamanho) const;
  std::string EliminaEspacoDuplo(std::string_view pTexto) const;
  std::string AdicionaQuebraLinha(std::string_view pTexto, int pTamanhoLinha) const;

  // Characters and substitution.
  std::string TrocaAcento(std::string_view pTexto) const;
  // An empty set gives an empty text.
  std::string RetiraCaracteres(std::string_view pTexto, TCaracteres pCaracteres) const;
  // May replace an accented `pChar` by its plain letter (then false).
  bool IsCaractere(char32_t& pChar, TCaracteres pCaracteres) const;
  std::string RemoveCaracteresEspeciais(std::string_view pTexto) const;
  std::string SoNumero(std::string_view pValor) const;
  bool isNumero(std::string_view pValor) const;
  std::int8_t CharToInt(char32_t ch) const;
  char32_t IntToChar(std::int8_t valor) const;
  std::string Troca(std::string_view pString, std::string_view pAnterior, std::string_view pNovo) const;
  int PosLast(std::string_view SubStr, std::string_view S) const;
  std::string RetornarConteudoEntre(std::string_view Frase, std::string_view Inicio, std::string_view Fim,
                                    bool IncluiInicioFim) const;
  // Replaces the references "&#65;" and "&#x41;" by their characters, then "&quot;", "&amp;" (by
  // "&&", the caption form of an ampersand), "&lt;" and "&gt;". At the first reference whose
  // number is not a character code the text is returned as it stands at that moment.
  std::string ConverteEspecialXMLToStr(std::string_view pTexto) const;
  std::string AsciiToHex(std::string_view pBinaryString) const;
  // A null-terminated copy of the text's bytes that belongs to the caller.
  std::unique_ptr<char[]> StrToAnsiChar(std::string_view pTexto) const;
  std::string StrCrypt(std::string_view AString, std::string_view StrChave) const;
  // Throws EConvertError when a group of three characters is not a decimal number.
  std::string Descripta(std::string_view pString, std::uint16_t pTamanho) const;

  // Numbers.
  double DivisaoSegura(double pDividendo, double pDivisor) const;
  // Halves away from zero, judged on the 15-significant-digit text of the scaled value (2.345 to
  // 2 decimals is 2.35); 0 for infinities and NaN.
  double Round(double pValor, int pDecimais) const;
  // Cuts the 15-significant-digit text of the value after `pDecimais` decimals (a negative count
  // keeps the integral part); values written with an exponent are cut on their decimal digits.
  double Trunc(double pValor, int pDecimais) const;
  std::string RetiraZeroAEsquerda(std::string_view pNumero) const;
  std::string MontaMascara(int pTamanho, int pDecimais) const;

  template <class A, class B>
  std::common_type_t<A, B> IIF(bool pCondicao, const A& pResultado1, const B& pResultado2) const {
    return pCondicao ? std::common_type_t<A, B>(pResultado1) : std::common_type_t<A, B>(pResultado2);
  }

  // Spreadsheet-column letters ("A", "Z", "AA"); empty for 0 or less.
  std::string Base26(int pId) const;
  // Throws Exception "Limite excedido." when the number does not fit in the width, and for a
  // negative number.
  std::string Base36(int pNumero, int pQuantidadeCasas) const;

  // Random values from one process-wide generator, seeded once and shared safely between threads.
  // The code is the numbers 1 to 10 in shuffled order, joined (11 characters).
  std::string geraCodigoAleatorio() const;
  // `pTamanho` characters of alphabet `pTipo` (0 to 6); empty for any other type.
  std::string GeraStringHash(int pTamanho, int pTipo) const;
};
