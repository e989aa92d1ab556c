/*
 * Checks the stored-text codec. DecodeStoredText turns stored bytes into UTF-8, whether they are
 * plain UTF-16LE or the compressed form that starts with FF FE. CompressText returns compressed
 * bytes only when they are shorter and returns nothing otherwise. Each compression case is also
 * decoded back and must equal the plain text's UTF-8.
 */
#include "accessdb/storage/text_codec.h"

#include <vector>

#include <gtest/gtest.h>

#include "platform/unicode.h"

namespace vellutab::accessdb {
namespace {

// Odd input is tolerated: a half unit left at the end is dropped, and a lone surrogate decodes to
// a substitute before the next character. Empty input gives empty text.
TEST(TextCodec, DecodesPlainAndCompressedText) {
  struct Case {
    const char* label;
    std::vector<std::uint8_t> stored;
    std::string expected;
  };
  const Case cases[] = {
      {"plain UTF-16", {'A', 0, 0xE9, 0, 0x2D, 0x4E}, "A\xC3\xA9\xE4\xB8\xAD"},
      {"compressed one-byte run", {0xFF, 0xFE, 'a', 'b', 0xE9}, "ab\xC3\xA9"},
      {"compressed ASCII", {0xFF, 0xFE, 'C', 'u', ' ', '7'}, "Cu 7"},
      {"compressed nothing", {0xFF, 0xFE}, ""},
      {"toggle into two-byte mode and back",
       {0xFF, 0xFE, 'x', 0x00, 0x2D, 0x4E, 0x00, 'y'},
       "x\xE4\xB8\xADy"},
      {"dangling half unit dropped", {0xFF, 0xFE, 'a', 0x00, 0x41}, "a"},
      {"surrogate pair", {0x3D, 0xD8, 0x00, 0xDE}, "\xF0\x9F\x98\x80"},
      {"lone surrogate",
       {0x3D, 0xD8, 'a', 0},
       "\xEF\xBF\xBD"
       "a"},
      {"empty", {}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(DecodeStoredText(c.stored), c.expected);
  }
}

std::vector<std::uint8_t> Utf16(std::u16string_view text) {
  std::vector<std::uint8_t> bytes;
  for (char16_t unit : text) {
    bytes.push_back(static_cast<std::uint8_t>(unit));
    bytes.push_back(static_cast<std::uint8_t>(unit >> 8));
  }
  return bytes;
}

TEST(TextCodec, CompressesWhenShorterAndReadsBackTheSame) {
  struct Case {
    const char* label;
    std::u16string text;
    std::vector<std::uint8_t> compressed;  // empty: stays plain
  };
  // An empty expectation means CompressText returned nothing. Compression must pay for itself: a
  // is 2 bytes plain but 3 compressed with the mark, ab ties at 4, and Doe drops from 6 to 5.
  const Case cases[] = {
      {"one character gains nothing", u"a", {}},
      {"two characters gain nothing", u"ab", {}},
      {"three Latin-1 characters", u"Doe", {0xFF, 0xFE, 'D', 'o', 'e'}},
      {"accented Latin-1 in one-byte mode",
       u"Gr\u00f6\u00dfe",
       {0xFF, 0xFE, 'G', 'r', 0xF6, 0xDF, 'e'}},
      {"a two-byte run after a one-byte run",
       u"Gr\u00f6\u00dfe \u03a9\u03a9",
       {0xFF, 0xFE, 'G', 'r', 0xF6, 0xDF, 'e', ' ', 0x00, 0xA9, 0x03, 0xA9, 0x03}},
      {"short one-byte runs between wide ones stay wide", u"\u03a9 \u03a9 \u03a9", {}},
      {"a one-byte run inside wide text, too short to pay for three toggles",
       u"\u03a9\u03a9abcd\u03a9\u03a9",
       {}},
      {"a long one-byte run inside wide text",
       u"\u03a9\u03a9abcdef\u03a9\u03a9",
       {0xFF, 0xFE, 0x00, 0xA9, 0x03, 0xA9, 0x03, 0x00, 'a', 'b', 'c', 'd', 'e', 'f', 0x00, 0xA9,
        0x03, 0xA9, 0x03}},
      {"a unit with a zero low byte cannot be compressed", u"abc\u4e00def", {}},
      {"nor can NUL", std::u16string(u"abc\0def", 7), {}},
      {"nor a surrogate pair whose low unit ends in 00", u"abc\U0001F600def", {}},
      {"other pairs are wide units",
       u"abcdef\U0001F601",
       {0xFF, 0xFE, 'a', 'b', 'c', 'd', 'e', 'f', 0x00, 0x3D, 0xD8, 0x01, 0xDE}},
      {"a leading U+FEFF is always marked, to keep FF FE from reading as the mark",
       u"\ufeffa",
       {0xFF, 0xFE, 0x00, 0xFF, 0xFE, 0x00, 'a'}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const std::vector<std::uint8_t> plain = Utf16(c.text);
    auto compressed = CompressText(plain);
    EXPECT_EQ(compressed.value_or(std::vector<std::uint8_t>{}), c.compressed);
    // When nothing was returned the plain bytes are decoded, so every case checks a full round
    // trip against the UTF-16LE converter.
    EXPECT_EQ(DecodeStoredText(compressed.value_or(plain)), unicode::Utf16LeToUtf8(plain));
  }
}

}  // namespace
}  // namespace vellutab::accessdb
