/*
 * Checks the text functions reached through the TFuncoes object: padding, blanks, digits, search
 * and replace, XML references, a reversible byte scramble and random strings. Functions that take
 * a text and a number run through one parameterized test, whose rows carry a pointer to the member
 * to call; the others have tests of their own. Where accented text is measured, widths and
 * positions count characters, not UTF-8 bytes. Random results can't be compared with a fixed text,
 * so they are checked by length, alphabet and variety.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "foundation/Util.Exception.h"
#include "helpers/Util.Funcoes.h"
#include "foundation/Util.Utf8.h"

namespace {

const TFuncoes& F() { return TFuncoes::get(); }

// One row of the padding table. The function under test is data too, so a new case needs a row and
// no new test body.
struct PadCase {
  const char* name;
  std::string (TFuncoesTexto::*member)(std::string_view, int) const;
  std::string input;
  int width;
  std::string expected;
};

// GoogleTest finds this by argument-dependent lookup and prints the case name in place of a dump
// of the struct's bytes.
void PrintTo(const PadCase& caso, std::ostream* saida) { *saida << caso.name; }

class Padding : public ::testing::TestWithParam<PadCase> {};

TEST_P(Padding, GivesTheExpectedText) {
  const auto& c = GetParam();
  // The parentheses around the member access are needed, because a call binds tighter than the
  // pointer-to-member operator.
  EXPECT_EQ((F().*c.member)(c.input, c.width), c.expected);
}

// Where the order of steps shows: PadR of "  ab" to 4 first cuts to four characters, then trims to
// "ab", then fills to "ab  ". PadC of "ab" to 5 has three spaces to share and puts the odd one on
// the left, two before and one after. StrZero and PadL keep the end of a text that is too long,
// PadR and PadC keep its start.
INSTANTIATE_TEST_SUITE_P(
    Functions, Padding,
    ::testing::Values(
        PadCase{"StrZeroTrimsAndFills", &TFuncoesTexto::StrZero, "  42 ", 5, "00042"},
        PadCase{"StrZeroKeepsTheLastDigits", &TFuncoesTexto::StrZero, "12345", 3, "345"},
        PadCase{"StrZeroWidthZeroTrims", &TFuncoesTexto::StrZero, " 7 ", 0, "7"},
        PadCase{"StrZeroCountsCharacters", &TFuncoesTexto::StrZero, "ção", 5, "00ção"},
        PadCase{"PadLRightAligns", &TFuncoesTexto::PadL, "abc", 5, "  abc"},
        PadCase{"PadLKeepsTheEnd", &TFuncoesTexto::PadL, "abcdef", 3, "def"},
        PadCase{"PadLWidthZeroUnchanged", &TFuncoesTexto::PadL, " abc ", 0, " abc "},
        PadCase{"PadLCountsCharacters", &TFuncoesTexto::PadL, "açã", 4, " açã"},
        PadCase{"PadLCutsByCharacters", &TFuncoesTexto::PadL, "maçã", 2, "çã"},
        PadCase{"PadRTrimsThePiece", &TFuncoesTexto::PadR, "  ab", 4, "ab  "},
        PadCase{"PadRCutsFirst", &TFuncoesTexto::PadR, "abcdef", 3, "abc"},
        PadCase{"PadRCountsCharacters", &TFuncoesTexto::PadR, "ção", 5, "ção  "},
        PadCase{"PadCOddSpaceLeft", &TFuncoesTexto::PadC, "ab", 5, "  ab "},
        PadCase{"PadCEven", &TFuncoesTexto::PadC, "ab", 6, "  ab  "},
        PadCase{"PadCCutsLongText", &TFuncoesTexto::PadC, "abcdef", 4, "abcd"},
        PadCase{"PadCCountsCharacters", &TFuncoesTexto::PadC, "é", 3, " é "},
        PadCase{"AdicionaQuebraLinhaAfterEachLine", &TFuncoesTexto::AdicionaQuebraLinha, "abcd", 2, "ab\r\ncd\r\n"},
        PadCase{"AdicionaQuebraLinhaPartialLastLine", &TFuncoesTexto::AdicionaQuebraLinha, "abcde", 2, "ab\r\ncd\r\ne"},
        PadCase{"AdicionaQuebraLinhaCountsCharacters", &TFuncoesTexto::AdicionaQuebraLinha, "çãé", 2, "çã\r\né"},
        PadCase{"AdicionaQuebraLinhaZeroInsertsNothing", &TFuncoesTexto::AdicionaQuebraLinha, "abcd", 0, "abcd"}),
    [](const auto& caso) { return std::string(caso.param.name); });

TEST(FuncoesTexto, RetornaEspaco) {
  EXPECT_EQ(F().RetornaEspaco(3), "   ");
  EXPECT_EQ(F().RetornaEspaco(0), "");
  EXPECT_EQ(F().RetornaEspaco(-2), "");
}

// Width zero differs by function: PadR gives an empty text, while in the table above PadL returns
// its input unchanged and StrZero returns it trimmed.
TEST(FuncoesTexto, PadRWithWidthZeroOrLessIsEmpty) {
  EXPECT_EQ(F().PadR("abc", 0), "");
  EXPECT_EQ(F().PadR("abc", -1), "");
}

TEST(FuncoesTexto, EliminaEspacoDuplo) {
  // The leading run goes away entirely, the inner run shrinks to one space, and the space at the
  // end stays.
  EXPECT_EQ(F().EliminaEspacoDuplo("  a   b "), "a b ");
  EXPECT_EQ(F().EliminaEspacoDuplo("   "), "");
  EXPECT_EQ(F().EliminaEspacoDuplo("ação  já"), "ação já");
  // Only U+0020 counts as a space.
  EXPECT_EQ(F().EliminaEspacoDuplo("a\t\tb"), "a\t\tb");
}

TEST(FuncoesTexto, SoNumeroAndIsNumero) {
  EXPECT_EQ(F().SoNumero("12.345.678/0001-90"), "12345678000190");
  EXPECT_EQ(F().SoNumero("ção"), "");
  // An empty text holds no character that is not a digit, so it passes. Callers that need a number
  // must test for empty themselves.
  EXPECT_TRUE(F().isNumero(""));
  EXPECT_FALSE(F().isNumero("12a"));
  EXPECT_FALSE(F().isNumero("-1"));
  // 300 digits fit no integer type, so the answer can't come from a conversion to a number.
  EXPECT_TRUE(F().isNumero(std::string(300, '7')));
}

// The value is the distance from the code of '0', which is 48: 'A' is 65 and gives 17, a space is
// 32 and gives -16. Characters before '0' are therefore negative, not an error.
TEST(FuncoesTexto, CharToIntAndIntToChar) {
  EXPECT_EQ(F().CharToInt(U'7'), 7);
  EXPECT_EQ(F().CharToInt(U'A'), 17);
  EXPECT_EQ(F().CharToInt(U' '), -16);
  EXPECT_EQ(F().IntToChar(7), U'7');
  EXPECT_EQ(F().IntToChar(17), U'A');
  for (char32_t c = U'0'; c <= U'~'; ++c) EXPECT_EQ(F().IntToChar(F().CharToInt(c)), c);
}

TEST(FuncoesTexto, Troca) {
  // The search goes left to right and goes on after the replaced piece: the first "aa" becomes "b"
  // and the single "a" left over stays.
  EXPECT_EQ(F().Troca("aaa", "aa", "b"), "ba");
  EXPECT_EQ(F().Troca("Ação ação", "ação", "x"), "Ação x");
  EXPECT_EQ(F().Troca("abc", "", "x"), "abc");
  EXPECT_EQ(F().Troca("a.b.c", ".", ""), "abc");
}

// The piece comes first and the text second. Positions start at 1, so 0 is free to mean not found,
// which is also the answer for an empty piece. Matches may overlap: the last "aa" in "aaa" starts
// at 2. In "ação" the "o" is character 4, though it is byte 6.
TEST(FuncoesTexto, PosLast) {
  EXPECT_EQ(F().PosLast("aa", "aaa"), 2);
  EXPECT_EQ(F().PosLast("b", "abcb"), 4);
  EXPECT_EQ(F().PosLast("x", "abc"), 0);
  EXPECT_EQ(F().PosLast("", "abc"), 0);
  EXPECT_EQ(F().PosLast("o", "ação"), 4);
}

// The last argument tells whether the markers are part of the result. When either marker is
// absent, or the start marker is empty, the result is empty.
TEST(FuncoesTexto, RetornarConteudoEntre) {
  EXPECT_EQ(F().RetornarConteudoEntre("x<a>1</a>y", "<a>", "</a>", false), "1");
  EXPECT_EQ(F().RetornarConteudoEntre("x<a>1</a>y", "<a>", "</a>", true), "<a>1</a>");
  EXPECT_EQ(F().RetornarConteudoEntre("x<a>1y", "<a>", "</a>", false), "");
  EXPECT_EQ(F().RetornarConteudoEntre("x<a>1y", "<a>", "</a>", true), "");
  EXPECT_EQ(F().RetornarConteudoEntre("x1</a>", "<a>", "</a>", true), "");
  EXPECT_EQ(F().RetornarConteudoEntre("abc", "", "c", false), "");
  // The end marker is looked for after the start marker, not before it.
  EXPECT_EQ(F().RetornarConteudoEntre("]x[y]", "[", "]", false), "y");
}

TEST(FuncoesTexto, ConverteEspecialXMLToStr) {
  EXPECT_EQ(F().ConverteEspecialXMLToStr("a;b &#65;&#x42;"), "a;b AB");
  EXPECT_EQ(F().ConverteEspecialXMLToStr("&quot;x&quot;"), "\"x\"");
  // A reference that can't be read ends the whole conversion, so the valid &lt; behind it stays as
  // written.
  EXPECT_EQ(F().ConverteEspecialXMLToStr("&#abc; &lt;"), "&#abc; &lt;");
  EXPECT_EQ(F().ConverteEspecialXMLToStr("&#65 sem fim &lt;"), "&#65 sem fim &lt;");
  EXPECT_EQ(F().ConverteEspecialXMLToStr("&lt;a&gt; &amp; b"), "<a> && b");
  EXPECT_EQ(F().ConverteEspecialXMLToStr("&#231;&#xE3;o &#65;&#65;"), "ção AA");
  EXPECT_EQ(F().ConverteEspecialXMLToStr("&#X41;"), "A");
  // A code that is no character stops the conversion like a text that is no number.
  EXPECT_EQ(F().ConverteEspecialXMLToStr("&#xD800; &lt;"), "&#xD800; &lt;");
}

TEST(FuncoesTexto, AsciiToHexAndStrToAnsiChar) {
  EXPECT_EQ(F().AsciiToHex("AB"), "4142");
  // The explicit length is needed: built from the literal alone, the string would end at its zero
  // byte and be empty.
  EXPECT_EQ(F().AsciiToHex(std::string("\0\xff", 2)), "00FF");
  EXPECT_EQ(F().AsciiToHex(""), "");
  const auto buffer = F().StrToAnsiChar("ação");
  EXPECT_STREQ(buffer.get(), "ação");
}

TEST(FuncoesTexto, StrCryptScramblesAndRestores) {
  EXPECT_EQ(F().StrCrypt("", "chave"), "");
  EXPECT_EQ(F().StrCrypt("texto", ""), "texto");
  // Equal bytes stay; others become the exclusive or.
  EXPECT_EQ(F().StrCrypt("ab", "ab"), "ab");
  // 'c' is 0x63 and the key byte 'b' is 0x62, which gives 0x01. Equal bytes would give zero, so
  // leaving them alone keeps zero bytes out of the result.
  EXPECT_EQ(F().StrCrypt("ac", "ab"), std::string("a\x01"));
  // The keys cover one that repeats for each byte, one longer than the texts around it, and bytes
  // outside ASCII. The text "chave" equals a key, so there no byte changes at all.
  const std::string keys[] = {"k", "chave", "uma chave bem mais longa que o texto", "\xff\x01"};
  const std::string texts[] = {"a", "senha secreta", "ação é çõ", std::string(200, 'x'), "chave"};
  for (const auto& key : keys) {
    for (const auto& text : texts) {
      const std::string scrambled = F().StrCrypt(text, key);
      EXPECT_EQ(scrambled.size(), text.size());
      EXPECT_EQ(F().StrCrypt(scrambled, key), text) << text << " / " << key;
    }
  }
}

TEST(FuncoesTexto, Descripta) {
  // Each character is three decimal digits and the groups stand in reverse order: 066 is 'B' and
  // 065 is 'A', read back as "AB". The second argument is the number of groups, and a text too
  // short for it throws.
  EXPECT_EQ(F().Descripta("066065", 2), "AB");
  EXPECT_EQ(F().Descripta("111231097", 3), "aço");
  EXPECT_EQ(F().Descripta("", 0), "");
  EXPECT_THROW(F().Descripta("06606A", 2), EConvertError);
  EXPECT_THROW(F().Descripta("066", 2), EConvertError);
}

TEST(FuncoesTexto, IIF) {
  EXPECT_EQ(F().IIF(true, 1, 2), 1);
  // The branches may differ in type. The result takes a type that holds both, so 2.5 is not cut to
  // an integer.
  EXPECT_EQ(F().IIF(false, 1, 2.5), 2.5);
  EXPECT_EQ(F().IIF(false, std::string("a"), "b"), "b");
  EXPECT_EQ(F().IIF(true, true, false), true);
}

TEST(FuncoesTexto, GeraStringHash) {
  EXPECT_EQ(F().GeraStringHash(8, 9), "");
  EXPECT_EQ(F().GeraStringHash(8, -1), "");
  for (int tipo = 0; tipo <= 6; ++tipo) EXPECT_EQ(F().GeraStringHash(0, tipo), "");
  // The position in this array is the tipo passed to the function, so the order of the rows
  // matters.
  const std::string alfabetos[] = {"1234567890ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz",
                                   "1234567890ABCDEFGHIJKLMNOPQRSTUVWXYZ",
                                   "1234567890abcdefghijklmnopqrstuvwxyz",
                                   "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz",
                                   "1234567890",
                                   "ABCDEFGHIJKLMNOPQRSTUVWXYZ",
                                   "abcdefghijklmnopqrstuvwxyz"};
  for (int tipo = 0; tipo <= 6; ++tipo) {
    const std::string hash = F().GeraStringHash(2000, tipo);
    ASSERT_EQ(hash.size(), 2000u);
    std::string seen;
    for (const char c : hash) {
      EXPECT_NE(alfabetos[tipo].find(c), std::string::npos) << "tipo " << tipo;
      // Gathers each different character once, so the final size is the number of letters drawn.
      if (seen.find(c) == std::string::npos) seen += c;
    }
    // 2000 draws reach every letter of an alphabet of at most 62.
    EXPECT_EQ(seen.size(), alfabetos[tipo].size()) << "tipo " << tipo;
  }
}

TEST(FuncoesTexto, GeraCodigoAleatorioIsAShuffleOfOneToTen) {
  bool differs = false;
  std::string first;
  for (int i = 0; i < 50; ++i) {
    const std::string codigo = F().geraCodigoAleatorio();
    // One to nine give nine digits and 10 gives two, hence eleven characters.
    ASSERT_EQ(codigo.size(), 11u);
    EXPECT_NE(codigo.find("10"), std::string::npos);
    // Taking "10" out first leaves the digits 1 to 9 once each, whose sorted form is fixed
    // whatever the shuffle.
    std::string rest = F().Troca(codigo, "10", "");
    std::sort(rest.begin(), rest.end());
    EXPECT_EQ(rest, "123456789") << codigo;
    if (i == 0) first = codigo;
    differs = differs || codigo != first;
  }
  // One repeated shuffle would be no fault, but fifty equal ones mean that nothing is being
  // shuffled.
  EXPECT_TRUE(differs);
}

}  // namespace
