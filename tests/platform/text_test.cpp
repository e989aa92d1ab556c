/*
 * Checks the UTF-8 helpers that count and cut by character rather than by byte, and the ASCII
 * case-insensitive compare, search and trim.
 */
#include "platform/text.h"

#include <gtest/gtest.h>

namespace vellutab::text {
namespace {

TEST(Text, CountsAndCutsCharactersNotBytes) {
  const std::string s = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80z";  // a é € 😀 z
  // The eleven bytes split 1+2+3+4+1 across five characters.
  EXPECT_EQ(CharCount(s), 5U);
  EXPECT_EQ(LeftChars(s, 2), "a\xC3\xA9");
  EXPECT_EQ(LeftChars(s, 99), s);
  EXPECT_EQ(RightChars(s, 2), "\xF0\x9F\x98\x80z");
  EXPECT_EQ(RightChars(s, 0), "");
  EXPECT_EQ(CharCount("\x80\x80"), 2U);  // stray continuation bytes count one each
}

TEST(Text, ComparesNamesIgnoringAsciiCase) {
  EXPECT_TRUE(SameText("GLOBAL", "Global"));
  EXPECT_FALSE(SameText("Global", "Globa"));
  // The result is a byte offset into the first string.
  EXPECT_EQ(FindText("a [LOAD] b", "[load]"), 2U);
  EXPECT_EQ(FindText("abc", "x"), std::string_view::npos);
  EXPECT_EQ(Trim(" \t x y \r\n"), "x y");
}

}  // namespace
}  // namespace vellutab::text
