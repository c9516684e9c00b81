/*
 * Checks the UTF-8 layer: decoding and encoding, copying and trimming by character, letter case,
 * and conversion from Windows-1252. Text is decoded to one code point per character, and that is
 * what lengths and positions count. Bytes that form no valid sequence are replaced, not refused,
 * so decoding yields a result even for damaged text.
 */
#include <gtest/gtest.h>

#include <string>

#include "foundation/Util.Utf8.h"

namespace {

TEST(Utf8, DecodesAndEncodesEveryLength) {
  // The characters take one, two, three and four bytes, ten in all, yet the length is 4.
  const std::string text = "aç€😀";
  const std::u32string codes = DecodeUtf8(text);
  EXPECT_EQ(codes, (std::u32string{U'a', U'ç', U'€', U'😀'}));
  EXPECT_EQ(EncodeUtf8(codes), text);
  EXPECT_EQ(Utf8Length(text), 4u);
}

TEST(Utf8, InvalidBytesReadAsReplacementOneByOne) {
  // The literal is split because "b" is a hexadecimal digit and would otherwise join the escape
  // before it.
  EXPECT_EQ(DecodeUtf8("a\xff"
                       "b"),
            (std::u32string{U'a', 0xFFFD, U'b'}));
  EXPECT_EQ(DecodeUtf8("\xc3"), (std::u32string{0xFFFD}));              // cut sequence
  EXPECT_EQ(DecodeUtf8("\xc0\xaf"), (std::u32string{0xFFFD, 0xFFFD}));  // overlong
  EXPECT_EQ(DecodeUtf8("\xed\xa0\x80").front(), char32_t{0xFFFD});      // surrogate
  EXPECT_EQ(Utf8Length("\xff\xfe"), 2u);
}

// Positions start at 1, and a start of 0 is read as 1. A count past the end takes what is there; a
// start past the end or a count of zero or less gives an empty text.
TEST(Utf8, CopyClampsLikeAPositionalCopy) {
  EXPECT_EQ(Copy(std::string_view("ação"), 2, 2), "çã");
  EXPECT_EQ(Copy(std::string_view("ação"), 3, 10), "ão");
  EXPECT_EQ(Copy(std::string_view("ação"), 0, 2), "aç");
  EXPECT_EQ(Copy(std::string_view("ação"), 5, 1), "");
  EXPECT_EQ(Copy(std::string_view("ação"), 1, 0), "");
  EXPECT_EQ(Copy(std::string_view("ação"), 1, -3), "");
}

TEST(Utf8, TrimRemovesBlanksAndControlsAtBothEnds) {
  EXPECT_EQ(Trim(std::string_view(" \t ação \r\n")), "ação");
  EXPECT_EQ(Trim(std::u32string_view(U"  é ")), U"é");
  EXPECT_EQ(Trim(std::string_view("   ")), "");
}

TEST(Utf8, CaseOfPortugueseLetters) {
  EXPECT_EQ(UpperCase("ação é ótima ÿ"), "AÇÃO É ÓTIMA Ÿ");
  EXPECT_EQ(LowerCase("DATA DE EMISSÃO Ÿ Ž"), "data de emissão ÿ ž");
  // Signs without case and ß, whose capital form would be two letters, come back unchanged.
  EXPECT_EQ(UpperCase("× ÷ ß 1"), "× ÷ ß 1");
  EXPECT_EQ(UpperCase("āĺňŷźž"), "ĀĹŇŶŹŽ");
  // Upper and lower case agree on every letter that has both.
  for (char32_t c = 0x20; c <= 0x17E; ++c) {
    EXPECT_EQ(LowerCaseChar(UpperCaseChar(c)), LowerCaseChar(c)) << std::hex << static_cast<unsigned>(c);
    EXPECT_EQ(UpperCaseChar(LowerCaseChar(c)), UpperCaseChar(c)) << std::hex << static_cast<unsigned>(c);
  }
}

}  // namespace

TEST(Windows1252ToUtf8, LatinAndThe80Range) {
  // 0x80 is the euro sign in this code page. 0x81 has no character there and becomes the control
  // code U+0081, so the byte is not lost.
  const std::pair<std::string, std::string> casos[] = {
      {"opera\xE7\xE3o", "operação"}, {"\x80\x8A\x9F", "€ŠŸ"}, {"\x81\xFF", "\xC2\x81ÿ"}, {"ascii", "ascii"}};
  for (const auto& [entrada, saida] : casos) EXPECT_EQ(Windows1252ToUtf8(entrada), saida);
}
