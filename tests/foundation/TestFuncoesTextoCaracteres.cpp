/*
 * Checks how characters are sorted into classes and then replaced or dropped. The lists of
 * TFuncoesTexto feed these functions: ListaAlfa and ListaNormais are read as pairs by index, the
 * others name characters to remove. A TCaracteres set chooses which classes apply, and the
 * functions for whole texts are checked with the same kinds of letters and symbols as IsCaractere,
 * which handles one character.
 */
#include <gtest/gtest.h>

#include <string>

#include "helpers/Util.Funcoes.h"
#include "foundation/Util.Utf8.h"

namespace {

const TFuncoes& F() { return TFuncoes::get(); }

TEST(FuncoesTextoCaracteres, ListsHaveTheirLengthsAndPairs) {
  EXPECT_EQ(TFuncoesTexto::ListaNormais.size(), 55u);
  EXPECT_EQ(TFuncoesTexto::ListaAlfa.size(), 55u);
  EXPECT_EQ(TFuncoesTexto::ListaEspeciais.size(), 49u);
  EXPECT_EQ(TFuncoesTexto::ListaSimbolos.size(), 31u);
  EXPECT_EQ(TFuncoesTexto::ListaSimbolosPerigosos.size(), 19u);
  // The last pair is the euro sign with a capital C. The sign has no case, so the loop below stops
  // one short of it.
  EXPECT_EQ(TFuncoesTexto::ListaAlfa.back(), U'€');
  EXPECT_EQ(TFuncoesTexto::ListaNormais.back(), U'C');
  // Every accented letter pairs with a plain letter of the same case.
  for (std::size_t i = 0; i + 1 < TFuncoesTexto::ListaAlfa.size(); ++i)
    EXPECT_EQ(LowerCaseChar(TFuncoesTexto::ListaAlfa[i]) == TFuncoesTexto::ListaAlfa[i],
              LowerCaseChar(TFuncoesTexto::ListaNormais[i]) == TFuncoesTexto::ListaNormais[i])
        << i;
}

TEST(FuncoesTextoCaracteres, TrocaAcento) {
  // The leading spaces go, ½ is dropped, and the spaces on both sides of it end up as one.
  EXPECT_EQ(F().TrocaAcento("  Ação ½ "), "Acao ");
  EXPECT_EQ(F().TrocaAcento("ÀÉÎÕÜÇÝŸÑ €"), "AEIOUCYYN C");
  EXPECT_EQ(F().TrocaAcento("R&D; 50°"), "RD 50");
  EXPECT_EQ(F().TrocaAcento("a-b (c)"), "a-b (c)");
}

// One row: the text, the set of classes to apply and what is left of it.
struct RetiraCase {
  const char* name;
  std::string input;
  TCaracteres classes;
  std::string expected;
};

void PrintTo(const RetiraCase& caso, std::ostream* saida) { *saida << caso.name; }

class RetiraCaracteres : public ::testing::TestWithParam<RetiraCase> {};

TEST_P(RetiraCaracteres, RemovesTheChosenClasses) {
  EXPECT_EQ(F().RetiraCaracteres(GetParam().input, GetParam().classes), GetParam().expected);
}

// With ccAlfa alone an accented letter becomes its plain letter; with ccNormais as well it is
// dropped. An empty set gives an empty text, not the unchanged input. ccNormais drops just the
// letters in its list, so "banana" keeps its "b".
INSTANTIATE_TEST_SUITE_P(
    Functions, RetiraCaracteres,
    ::testing::Values(RetiraCase{"AlfaReplacesAccents", "Ação #1!", {ccAlfa}, "Acao #1!"},
                      RetiraCase{"AlfaAndNormaisDropLetters", "Ação #1!", {ccAlfa, ccNormais}, " #1!"},
                      RetiraCase{"EspeciaisAndSimbolosLeaveNothing", "½¼£©&;", {ccEspeciais, ccSimbolos}, ""},
                      RetiraCase{"EmptySetGivesEmpty", "abc", {}, ""},
                      RetiraCase{"SimbolosDropped", "a(b)c=d,e.", {ccSimbolos}, "abcde"},
                      RetiraCase{
                          "DangerousKeepsParenthesesAndSlash", "a(b)/c*d'e\"f", {ccSimbolosPerigosos}, "a(b)/cdef"},
                      RetiraCase{"NormaisOnlyDropsPlainLetters", "banana Ação", {ccNormais}, "b çã"},
                      RetiraCase{"EspeciaisBeforeAlfa", "Ø café", {ccEspeciais, ccAlfa}, " cafe"}),
    [](const auto& caso) { return std::string(caso.param.name); });

TEST(FuncoesTextoCaracteres, IsCaractereTestsInOrder) {
  struct Case {
    char32_t input;
    TCaracteres classes;
    bool expected;
    // The character after the call, since IsCaractere may change its argument: 'ç' with ccAlfa
    // alone answers false and leaves 'c' behind.
    char32_t after;
  };
  const Case cases[] = {
      {U'½', {ccEspeciais}, true, U'½'},
      {U'½', {ccSimbolos}, false, U'½'},
      {U'#', {ccSimbolos}, true, U'#'},
      {U'#', {ccSimbolosPerigosos}, false, U'#'},  // that class is never tested
      {U'ç', {ccAlfa, ccNormais}, true, U'ç'},
      {U'ç', {ccAlfa}, false, U'c'},
      {U'€', {ccAlfa}, false, U'C'},
      {U'a', {ccNormais}, true, U'a'},
      {U'b', {ccNormais}, false, U'b'},
      {U'&', {ccEspeciais, ccSimbolos}, true, U'&'},
      {U'x', {}, false, U'x'},
  };
  for (const auto& c : cases) {
    // The call needs a variable it can write to, and the table is const.
    char32_t ch = c.input;
    EXPECT_EQ(F().IsCaractere(ch, c.classes), c.expected) << static_cast<unsigned>(c.input);
    EXPECT_EQ(ch, c.after) << static_cast<unsigned>(c.input);
  }
}

TEST(FuncoesTextoCaracteres, RemoveCaracteresEspeciais) {
  EXPECT_EQ(F().RemoveCaracteresEspeciais(""), "");
  // Two spaces remain between the words: one from the run of three and one from behind the dropped
  // &.
  EXPECT_EQ(F().RemoveCaracteresEspeciais("  Ação   & <Reação> ½ "), "Acao  Reacao");
  EXPECT_EQ(F().RemoveCaracteresEspeciais("Preço: R$ 10,00"), "Preco: R 10,00");
}

}  // namespace
