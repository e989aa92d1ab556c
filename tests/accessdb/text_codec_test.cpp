#include "accessdb/storage/text_codec.h"

#include <vector>

#include <gtest/gtest.h>

namespace vellutab::accessdb {
namespace {

TEST(TextCodec, DecodesPlainAndCompressedText) {
  struct Case {
    const char* label;
    std::vector<std::uint8_t> stored;
    std::string expected;
  };
  const Case cases[] = {
      {"plain UTF-16", {'A', 0, 0xE9, 0, 0x2D, 0x4E}, "A\xC3\xA9\xE4\xB8\xAD"},
      {"compressed one-byte run", {0xFF, 0xFE, 'a', 'b', 0xE9}, "ab\xC3\xA9"},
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

}  // namespace
}  // namespace vellutab::accessdb
