/*
 * Checks TNumberFormatParser on the en-US profile, whose decimal separator is a point, and the
 * de-DE profile, whose separator is a comma. NumberFormatOf names the notation of one text, and
 * NormalizeNumber rewrites the text by a notation passed in and a mode. Mode Other always yields a
 * point; mode DB writes decimals with the profile's separator, as 1234.5 becoming 1234,5 on de-DE.
 * Because the notation is an argument and not found again, a later value of a field can be read by
 * the notation found first.
 */
#include "valueparse/number_format_parser.h"

#include <gtest/gtest.h>

namespace vellutab {
namespace {

using enum TNumberFormat;

// The two expected notations differ only where a text is ambiguous.
struct NotationCase {
  const char* text;
  TNumberFormat point_system;  // decimal separator "."
  TNumberFormat comma_system;  // decimal separator ","
};

// A single comma followed by three digits is ambiguous: 1,234 is a thousands group on the point
// profile and a decimal comma on the comma profile, while a leading 0 as in 0,123 leaves only the
// decimal reading. Two commas, or a comma before a point, are thousands separators on both; a
// trailing minus marks the comma notation; upper-case hexadecimal letters make even 1E5
// hexadecimal rather than an exponent.
constexpr NotationCase kNotationCases[] = {
    {"1,5", nfNethedland, nfNethedland},
    {"1,5-", nfNethedland, nfNethedland},
    {"12-", nfNethedland, nfNethedland},
    {"1,234", nfNormal, nfNethedland},
    {"0,123", nfNethedland, nfNethedland},
    {"1,234,567", nfNormal, nfNormal},
    {"1,234.50", nfNormal, nfNormal},  // thousands separator, then the decimal point
    {"12,345.6", nfNormal, nfNormal},
    {"1,234,567.891", nfNormal, nfNormal},
    {"1.234,56", nfNethedland, nfNethedland},
    {"1,", nfNormal, nfNormal},
    {"TRUE", nfBoolean, nfBoolean},
    {" no ", nfBoolean, nfBoolean},
    {"\xE6\x98\xAF", nfBoolean, nfBoolean},  // 是
    {"FF", nfHex, nfHex},
    {"1E5", nfHex, nfHex},
    {"ff", nfNormal, nfNormal},  // lower-case letters are no hexadecimal digits here
    {"123", nfNormal, nfNormal},
    {"", nfNormal, nfNormal},
    {"$12.50", nfDollar, nfDollar},
    {"numberint(5)", nfNumberInt, nfNumberInt},
    {"NumberLong(42)", nfNumberLong, nfNumberLong},
    {"12.5", nfNormal, nfNormal},
};

TEST(NumberFormatParser, ClassifiesTheNotationOfATextPerDecimalSeparator) {
  const TNumberFormatParser point(*BuiltInLocale("en-US"));
  const TNumberFormatParser comma(*BuiltInLocale("de-DE"));
  for (const NotationCase& c : kNotationCases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(NumberFormatName(point.NumberFormatOf(c.text)), NumberFormatName(c.point_system));
    EXPECT_EQ(NumberFormatName(comma.NumberFormatOf(c.text)), NumberFormatName(c.comma_system));
  }
}

struct NormalizeCase {
  const char* text;
  const char* mode;
  const char* point_system;
  const char* comma_system;
};

// Hexadecimal turns decimal: 1A2B = 4096 + 10·256 + 2·16 + 11 = 6699 and 1E5 = 256 + 14·16 + 5 =
// 485. Boolean words become 1 or 0, a trailing minus moves to the front, and the dollar sign, the
// NumberInt and NumberLong wrappers and surrounding quotes are removed.
constexpr NormalizeCase kNormalizeCases[] = {
    {"1.234,56", "Other", "1234.56", "1234.56"},
    {"1.234,56", "DB", "1234.56", "1.234,56"},
    {"1,5", "DB", "1.5", "1,5"},
    {"12,50-", "Other", "-12.50", "-12.50"},
    {"$12.50", "Other", "12.50", "12.50"},
    {"$12.50", "DB", "12.50", "12.50"},
    {"NumberLong(42)", "Other", "42", "42"},
    {"NumberInt(7)", "DB", "7", "7"},
    {"FF", "Other", "255", "255"},
    {"1A2B", "Other", "6699", "6699"},
    {"ABC", "Other", "2748", "2748"},
    {"1E5", "DB", "485", "485"},
    {"YES", "Other", "1", "1"},
    {"Y", "DB", "1", "1"},
    {"\xE6\x98\xAF", "Other", "1", "1"},  // 是
    {"no", "Other", "0", "0"},
    {"false", "DB", "0", "0"},
    {"\xE5\x90\xA6", "Other", "0", "0"},  // 否
    {"1234.5", "DB", "1234.5", "1234,5"},
    {"1,234,567", "Other", "1234567", "1234567"},
    {"1,234.50", "Other", "1234.50", "1234.50"},
    {"12,345.6", "Other", "12345.6", "12345.6"},
    {"1,234.50", "DB", "1234.50", "1234,50"},
    {"1,234,567", "DB", "1234567", "1,234,567"},
    {"'12.5'", "Other", "12.5", "12.5"},
    {"\"12.5\"", "Other", "12.5", "12.5"},
};

TEST(NumberFormatParser, NormalisesByNotationAndMode) {
  const TNumberFormatParser point(*BuiltInLocale("en-US"));
  const TNumberFormatParser comma(*BuiltInLocale("de-DE"));
  for (const NormalizeCase& c : kNormalizeCases) {
    SCOPED_TRACE(std::string(c.text) + " / " + c.mode);
    EXPECT_EQ(point.NormalizeNumber(c.text, point.NumberFormatOf(c.text), c.mode), c.point_system);
    EXPECT_EQ(comma.NormalizeNumber(c.text, comma.NumberFormatOf(c.text), c.mode), c.comma_system);
  }
}

TEST(NumberFormatParser, KeepsTheFieldsFirstNotationForLaterValues) {
  const TNumberFormatParser point(*BuiltInLocale("en-US"));
  // A field classified by "1,5" reads a later "1,234" with a decimal comma as well.
  EXPECT_EQ(point.NormalizeNumber("1,234", nfNethedland, "Other"), "1.234");
  // With nfUndefined the same text is a thousands group.
  EXPECT_EQ(point.NormalizeNumber("1,234", nfUndefined, "Other"), "1234");
  // Not hexadecimal after all: handed back for the number check to reject.
  EXPECT_EQ(point.NormalizeNumber("12.5", nfHex, "Other"), "12.5");
  // Seventeen hexadecimal digits need more than 64 bits; that text also comes back unchanged.
  EXPECT_EQ(point.NormalizeNumber("FFFFFFFFFFFFFFFFF", nfHex, "Other"), "FFFFFFFFFFFFFFFFF");
}

}  // namespace
}  // namespace vellutab
