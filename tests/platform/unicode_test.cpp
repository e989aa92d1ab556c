/*
 * Checks UTF-8 to UTF-16 conversion in either byte order and back, and that broken input in either
 * direction becomes U+FFFD instead of being dropped or failing. Utf16Decoder is fed one code unit
 * at a time to show how it pairs surrogates.
 */
#include "platform/unicode.h"

#include <vector>

#include <gtest/gtest.h>

namespace vellutab::unicode {
namespace {

std::vector<std::uint8_t> Bytes(std::string_view text) {
  return {text.begin(), text.end()};
}

TEST(Unicode, RoundTripsThroughUtf16InBothByteOrders) {
  const std::string text = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80";  // a é € 😀
  // The second argument false gives little-endian output; true gives the high byte first, as the
  // last check shows.
  const std::string le = Utf8ToUtf16(text, false);
  // Ten bytes: two each for the first three characters and a four-byte surrogate pair for the
  // last.
  EXPECT_EQ(le, std::string("a\0\xE9\0\xAC\x20\x3D\xD8\x00\xDE", 10));
  EXPECT_EQ(Utf16LeToUtf8(Bytes(le)), text);
  EXPECT_EQ(Utf8ToUtf16("a", true), std::string("\0a", 2));
}

TEST(Unicode, BrokenInputBecomesReplacementCharacters) {
  const std::string replacement = "\xEF\xBF\xBD";
  EXPECT_EQ(Utf16LeToUtf8(Bytes(std::string("\x00\xDC"
                                            "a\0",
                                            4))),
            replacement + "a");                                              // lone low
  EXPECT_EQ(Utf16LeToUtf8(Bytes(std::string("\x00\xD8", 2))), replacement);  // high at the end
  EXPECT_EQ(Utf16LeToUtf8(Bytes(std::string("a\0b", 3))), "a");              // odd last byte
  EXPECT_EQ(Utf8ToUtf16("\xFF", false), std::string("\xFD\xFF", 2));
  Utf16Decoder decoder;
  std::string out;
  decoder.Append(out, 0xD83D);
  // A high surrogate arriving while one is pending emits a replacement for the first and keeps the
  // second, which then pairs with the low one.
  decoder.Append(out, 0xD83D);  // a second high surrogate
  decoder.Append(out, 0xDE00);
  EXPECT_EQ(out, replacement + "\xF0\x9F\x98\x80");
}

}  // namespace
}  // namespace vellutab::unicode
