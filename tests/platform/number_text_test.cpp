/*
 * Tests for StrToFloat and FloatToStr, the locale-aware conversions between text and double.
 * StrToFloat is checked on fixed cases for what it accepts. It is also compared bit for bit with
 * std::from_chars on random numbers of every digit count and separator position. FloatToStr is
 * checked for its general form: fifteen significant digits, switching to an E exponent for large
 * and small magnitudes.
 */
#include "platform/number_text.h"

#include <bit>
#include <charconv>
#include <cstdint>
#include <random>
#include <string>

#include <gtest/gtest.h>

namespace vellutab {
namespace {

TEST(StrToFloat, AcceptsOnlyPlainNumbersWithTheLocaleSeparator) {
  const LocaleSettings us = *BuiltInLocale("en-US");
  const LocaleSettings de = *BuiltInLocale("de-DE");
  struct Case {
    const char* text;
    const LocaleSettings* locale;
    std::optional<double> expected;
  };
  // Spaces around the number, a leading sign, an empty side of the separator and an exponent are
  // all accepted. The other locale's separator, digit grouping, a second separator, a lone sign, a
  // bare exponent, trailing text and overflow all fail.
  const Case cases[] = {
      {"1.5", &us, 1.5},
      {" -2.25 ", &us, -2.25},
      {"+3", &us, 3.0},
      {".5", &us, 0.5},
      {"5.", &us, 5.0},
      {"1e3", &us, 1000.0},
      {"1.5E-7", &us, 1.5e-7},
      {"1,5", &de, 1.5},
      {"1.5", &de, std::nullopt},
      {"1,234", &us, std::nullopt},
      {"1.2.3", &us, std::nullopt},
      {"", &us, std::nullopt},
      {"-", &us, std::nullopt},
      {"1e", &us, std::nullopt},
      {"12abc", &us, std::nullopt},
      {"1e999", &us, std::nullopt},
      {"$5", &us, std::nullopt},
      {"43831.00486111111", &us, 43831.00486111111},
      // Longer than any cell's number: read all the same.
      {"-0.00000000000000000000000000000000000000000000000000000000000000000000000000125", &us,
       -1.25e-75},
      {"100000000000000000000000000000000000000000000000000000000000000000000000", &us, 1e71},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(StrToFloat(c.text, *c.locale), c.expected);
  }
}

// Short numbers take a quicker way than from_chars: both must give the same double, for every
// digit count and separator position around the limits of that way.
TEST(StrToFloat, RoundsLikeFromCharsForEveryLengthOfNumber) {
  const LocaleSettings us = *BuiltInLocale("en-US");
  // A fixed seed makes every run draw the same numbers.
  std::mt19937_64 random(20261214);
  for (int digits = 1; digits <= 18; ++digits) {
    // point counts the digits after the separator. For the digits 123: 0 gives "123.", 3 gives
    // ".123" and 5 gives "0.00123".
    for (int point = 0; point <= digits + 8; ++point) {
      for (int sample = 0; sample < 20; ++sample) {
        std::string number;
        for (int d = 0; d < digits; ++d)
          number += static_cast<char>('0' + random() % 10);
        // A point past the digits stands for leading zeros after it: "0.000123".
        std::string text =
            point <= digits
                ? number.substr(0, static_cast<std::size_t>(digits - point)) + "." +
                      number.substr(static_cast<std::size_t>(digits - point))
                : "0." + std::string(static_cast<std::size_t>(point - digits), '0') + number;
        if (sample % 2 == 1) text = "-" + text;
        double expected = 0;
        // from_chars always reads "." as the separator, which matches en-US, so it serves as the
        // reference.
        std::from_chars(text.data(), text.data() + text.size(), expected);
        SCOPED_TRACE(text);
        const std::optional<double> read = StrToFloat(text, us);
        ASSERT_TRUE(read.has_value());
        // Comparing bits demands the same rounding and tells -0.0 from 0.0.
        EXPECT_EQ(std::bit_cast<std::uint64_t>(*read), std::bit_cast<std::uint64_t>(expected));
      }
    }
  }
}

TEST(FloatToStr, GeneralFormWithFifteenSignificantDigits) {
  const LocaleSettings us = *BuiltInLocale("en-US");
  const LocaleSettings de = *BuiltInLocale("de-DE");
  struct Case {
    double value;
    const LocaleSettings* locale;
    const char* expected;
  };
  // Results are rounded to fifteen significant digits, so 0.1 + 0.2 prints "0.3". The exponent
  // form begins at sixteen integer digits and below 0.00001. It carries no "+" and no padding, and
  // the separator follows the locale in both forms.
  const Case cases[] = {
      {0.0, &us, "0"},
      {1.0, &us, "1"},
      {-12.5, &us, "-12.5"},
      {12.5, &de, "12,5"},
      {0.1 + 0.2, &us, "0.3"},
      {1.0 / 3.0, &us, "0.333333333333333"},
      {123456789012345.0, &us, "123456789012345"},
      {1234567890123456.0, &us, "1.23456789012346E15"},
      {1e20, &us, "1E20"},
      {0.00001, &us, "0.00001"},
      {0.000001, &us, "1E-6"},
      {1.5e-7, &us, "1.5E-7"},
      {1.5e-7, &de, "1,5E-7"},
      {100.0, &us, "100"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    EXPECT_EQ(FloatToStr(c.value, *c.locale), c.expected);
  }
}

}  // namespace
}  // namespace vellutab
