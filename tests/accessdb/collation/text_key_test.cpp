/*
 * Tests the text key encoder: the exact bytes for chosen strings in both sort orders and
 * descending, the cut after 255 code units, that key byte order follows text order, which distinct
 * strings share one key, that the UTF-8 entry point agrees with UTF-16, and the mapping between
 * sort orders and the version byte. Key and FromHex turn text and spaced hex into byte vectors so
 * whole keys, terminators included, are compared with EXPECT_EQ.
 */
#include "accessdb/collation/text_key.h"

#include <cstdlib>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

namespace vellutab::accessdb {
namespace {

// Starts from an empty vector, so the result holds only the appended key; descending defaults to
// false.
std::vector<std::uint8_t> Key(std::u16string_view text, SortOrder order, bool descending = false) {
  std::vector<std::uint8_t> out;
  AppendTextKey(out, text, order, descending);
  return out;
}

// Splits on whitespace and parses each token as base 16, so "4A 01 00" gives {0x4A, 0x01, 0x00}; a
// token that is not hex parses to 0.
std::vector<std::uint8_t> FromHex(const std::string& hex) {
  std::istringstream in(hex);
  std::vector<std::uint8_t> bytes;
  std::string pair;
  while (in >> pair)
    bytes.push_back(static_cast<std::uint8_t>(std::strtoul(pair.c_str(), nullptr, 16)));
  return bytes;
}

// One expected key: what labels a failure, and key is the full expected byte sequence as spaced
// hex.
struct KeyCase {
  const char* what;
  std::u16string text;
  SortOrder order;
  bool descending;
  const char* key;  // hex
};

constexpr SortOrder kLegacy = SortOrder::kGeneralLegacy;
constexpr SortOrder kGeneral = SortOrder::kGeneral;

TEST(TextKey, BytesOfHandPickedValues) {
  const KeyCase cases[] = {
      {"word", u"Databases", kLegacy, false, "4F 4A 6D 4A 4C 4A 6B 51 6B 01 00"},
      {"word, two-byte weights", u"Dat", kGeneral, false, "0E 1A 0E 02 0E 99 01 00"},
      {"empty", u"", kLegacy, false, "01 00"},
      {"blanks only", u"   ", kGeneral, false, "01 00"},
      {"leading blank kept, trailing dropped", u" a  ", kLegacy, false, "07 4A 01 00"},
      {"leading blank, two-byte weights", u" a  ", kGeneral, false, "07 02 0E 02 01 00"},
      {"case folded", u"ABC", kLegacy, false, "4A 4C 4D 01 00"},
      {"accent as extra weight", u"\u00e9", kLegacy, false, "51 01 0E 00"},
      {"accent after plain letters", u"Caf\u00e9", kLegacy, false, "4D 4A 53 51 01 02 02 02 0E 00"},
      {"accent, trailing no-accent marks dropped", u"\u00e9a", kGeneral, false,
       "0E 21 0E 02 01 0E 00"},
      {"combining accent equals the precomposed letter", u"e\u0301", kLegacy, false, "51 01 0E 00"},
      {"apostrophe", u"O'Neil", kLegacy, false, "64 62 51 59 5E 01 01 01 01 80 0B 06 80 00"},
      {"hyphen", u"co-op", kLegacy, false, "4D 64 64 66 01 01 01 01 80 0F 06 82 00"},
      {"hyphen counted after an extra weight", u"\u00e9-a", kLegacy, false,
       "51 4A 01 0E 01 01 01 80 0B 06 82 00"},
      {"control character", u"\u0001a", kLegacy, false, "4A 01 01 01 01 80 07 06 03 00"},
      {"soft hyphen unprintable in General Legacy", u"a\u00adb", kLegacy, false,
       "4A 4C 01 01 01 01 80 0B 06 83 00"},
      {"soft hyphen ignored in General", u"a\u00adb", kGeneral, false, "0E 02 0E 09 01 00"},
      {"NUL ignored", std::u16string(u"a\0b", 3), kLegacy, false, "4A 4C 01 00"},
      {"flag 3 alone is dropped, suffix stays", u"\u3042", kLegacy, false,
       "7F 02 01 01 01 FF 02 80 FF 80 00"},
      {"flag 2", u"\u3041", kLegacy, false, "7F 02 01 01 01 A0 FF 02 80 FF 80 00"},
      {"flags packed three to a byte", u"\u3041\u3041\u3041\u3041", kLegacy, false,
       "7F 02 7F 02 7F 02 7F 02 01 01 01 AA A0 FF 02 80 FF 80 00"},
      {"flags then unprintables", u"\u3041'", kLegacy, false,
       "7F 02 01 01 01 A0 FF 02 80 FF 80 FF 01 80 0B 06 80 00"},
      // As Access 2010 wrote them: each unit of a pair weighs on its own, with an accent byte.
      {"surrogate pair between letters", u"a\U0001F600a", kGeneral, false,
       "0E 02 B0 3F B6 FC 0E 02 01 02 3F 3F 00"},
      {"low surrogate weights skip trail bytes 00 and 01", u"a\U0001F604a", kGeneral, false,
       "0E 02 B0 3F B7 02 0E 02 01 02 3F 3F 00"},
      {"surrogate pair, descending", u"\U0001F64F", kGeneral, true, "4F C0 48 B2 FE C0 C0 FF 00"},
      {"descending", u"a", kLegacy, true, "B5 FE FF 00"},
      {"descending with extra weight", u"\u00e9", kLegacy, true, "AE FE F1 FF 00"},
  };
  // Each case is compared as a whole vector, so a missing or extra byte anywhere fails it.
  for (const auto& c : cases) {
    EXPECT_EQ(Key(c.text, c.order, c.descending), FromHex(c.key)) << c.what;
  }
}

TEST(TextKey, OnlyTheFirst255CodeUnitsCount) {
  const std::u16string a255(255, u'a');
  for (SortOrder order : {kLegacy, kGeneral}) {
    // The key of 255 'a's is the reference: anything appended beyond 255 units must leave it
    // unchanged.
    auto key = Key(a255, order);
    EXPECT_EQ(Key(a255 + u"b", order), key);
    EXPECT_EQ(Key(a255 + std::u16string(100, u'c'), order), key);
    // Dropping one 'a' makes 'b' the 255th unit, so the key must differ.
    EXPECT_NE(Key(a255.substr(1) + u"b", order), key);
    // Blanks at the cut count as trailing ones.
    EXPECT_EQ(Key(a255.substr(1) + u" b", order), Key(a255.substr(1), order));
  }
}

TEST(TextKey, OrdersLikeTheText) {
  // Unsigned byte order of the keys; case and accents only break ties of the letters.
  const std::u16string ascending[] = {u"",  u"a",    u"A b",       u"ab",   u"abc",
                                      u"B", u"cafe", u"caf\u00e9", u"zebra"};
  for (SortOrder order : {kLegacy, kGeneral}) {
    // Only neighbours are compared; because each step is strict, the whole list is ordered.
    // Vectors of uint8_t compare lexicographically as unsigned bytes, and a key that is a prefix
    // sorts first.
    for (std::size_t i = 1; i < std::size(ascending); ++i) {
      SCOPED_TRACE(i);
      EXPECT_LT(Key(ascending[i - 1], order), Key(ascending[i], order));
      // Descending keys must reverse every neighbouring comparison.
      EXPECT_GT(Key(ascending[i - 1], order, true), Key(ascending[i], order, true));
    }
  }
}

TEST(TextKey, CharactersOfEveryPlaneOrderByCodePoint) {
  // One character of each plane in use, the ends of the surrogate ranges among them; every one
  // keeps its own key (no two collapse into one unique-index slot).
  const std::u16string ascending[] = {
      u"\U00010000", u"\U0001D11E", u"\U0001F1E6\U0001F1EA", u"\U0001F44D\U0001F3FD",
      u"\U0001F600", u"\U0001F64F", u"\U0002000B",           u"\U0002A6D6",
      u"\U00030000", u"\U000E0001", u"\U000F0000",           u"\U0010FFFD",
      u"\U0010FFFF"};
  for (SortOrder order : {kLegacy, kGeneral}) {
    for (std::size_t i = 1; i < std::size(ascending); ++i) {
      SCOPED_TRACE(i);
      // Strict inequality in both directions also proves that no two of these keys are equal.
      EXPECT_LT(Key(ascending[i - 1], order), Key(ascending[i], order));
      EXPECT_GT(Key(ascending[i - 1], order, true), Key(ascending[i], order, true));
    }
  }
  // In General they fall between the private use area and Hangul, as the table leaves room.
  EXPECT_LT(Key(u"\uF8FF", kGeneral), Key(u"\U00010000", kGeneral));
  // The highest code point still sorts below the first Hangul syllable.
  EXPECT_LT(Key(u"\U0010FFFF", kGeneral), Key(u"\uAC00", kGeneral));
}

TEST(TextKey, WhichValuesAUniqueIndexTakesForDuplicates) {
  struct Pair {
    std::u16string a;
    std::u16string b;
    bool same_key;
  };
  // same_key states whether the two General Legacy keys are equal; the loop checks the unequal
  // pairs as well as the equal ones.
  const Pair pairs[] = {
      {u"abc", u"ABC", true},
      {u"Stra\u00dfe", u"STRASSE", true},
      {u"a", u"a   ", true},
      {u" a", u"a", false},
      {u"e", u"\u00e9", false},
      {u"\u00e9", u"e\u0301", true},
      {u"O'Neil", u"ONeil", false},
      {u"O'Neil", u"o'neil", true},
      {u"co-op", u"coop", false},
      {u"co-op", u"CO-OP", true},
      {u"", u" ", true},
      {u"x\u00ady", u"xy", false},
  };
  // "ß" weighs exactly as "ss". The soft hyphen pair differs only in General Legacy, where it
  // is unprintable.
  for (std::size_t i = 0; i < std::size(pairs); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(Key(pairs[i].a, kLegacy) == Key(pairs[i].b, kLegacy), pairs[i].same_key);
  }
  // In General the soft hyphen is ignored, so this pair collapses into one key.
  EXPECT_EQ(Key(u"x\u00ady", kGeneral), Key(u"xy", kGeneral));
}

TEST(TextKey, Utf8TextGivesTheSameKeyAsUtf16) {
  std::vector<std::uint8_t> from_utf8;
  // The escapes are the UTF-8 form of the same é and U+1F600 that the UTF-16 literal below spells.
  AppendTextKeyUtf8(from_utf8, "Caf\xc3\xa9 \xf0\x9f\x98\x80", kGeneral, false);
  EXPECT_EQ(from_utf8, Key(u"Caf\u00e9 \U0001F600", kGeneral));
}

// Both directions are checked: version 0 maps to General Legacy and version 1 to General.
TEST(TextKey, SortOrderFromTheVersionByte) {
  EXPECT_EQ(SortOrderFromVersion(0), kLegacy);
  EXPECT_EQ(SortOrderFromVersion(1), kGeneral);
  EXPECT_EQ(SortVersionOf(kGeneral), 1);
  EXPECT_EQ(SortVersionOf(kLegacy), 0);
}

}  // namespace
}  // namespace vellutab::accessdb
