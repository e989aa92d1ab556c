/*
 * Checks how numbers and day serials become text. TNumberFormatMask parses a format into sections
 * and renders a value for a locale and date system; RenderDatePicture renders decoded date parts;
 * DecodeDaySerial splits a serial into calendar and clock; TNumberFormatTable maps format ids,
 * built-in or set from a file, to texts. Several tests hold a quick way to a general one: plain
 * fixed formats against the item walk, short decimals against FloatToStr, FifteenDigits against
 * std::to_chars, and AppendPadded and PutUnsigned against snprintf and std::to_string.
 */
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "excel/native/date_picture.h"
#include "excel/native/date_serial.h"
#include "excel/native/number_format_mask.h"
#include "excel/native/number_formats.h"
#include "excel/native/significant_digits.h"
#include "excel/native/text_sink.h"
#include "platform/error.h"
#include "platform/number_text.h"

namespace vellutab {
namespace {

// Each locale is built once, on first use, and shared by every test; the * requires BuiltInLocale
// to know the name.
const LocaleSettings& Us() {
  static const LocaleSettings locale = *BuiltInLocale("en-US");
  return locale;
}

const LocaleSettings& De() {
  static const LocaleSettings locale = *BuiltInLocale("de-DE");
  return locale;
}

// Two-byte thousands separator (a no-break space) and a decimal comma.
const LocaleSettings& Fr() {
  static const LocaleSettings locale = *BuiltInLocale("fr-FR");
  return locale;
}

// Parses the format into a fresh mask on every call; date1904 picks the 1904 date system.
std::string Render(std::string_view format, double value, const LocaleSettings& locale = Us(),
                   bool date1904 = false) {
  TNumberFormatMask mask;
  mask.Parse(format);
  return mask.Render(value, locale, date1904);
}

struct MaskCase {
  const char* format;
  double value;
  const char* us;
  const char* de;
};

// Each case is rendered in en-US and de-DE, and only the separators differ. Rounding is half away
// from zero on the decimal digits: 0.5 gives 1, -2.5 gives -3 and 2.675 gives 2.68. Each trailing
// comma divides by 1000, so 1500000 with two is 1.5 and shows 2. A zero takes the third section
// when there is one; colour tags and [$-409] leave no text, while [$€-407] puts its symbol in.
// With ##0.0E+0 the exponent is a multiple of three: 12345.6789 is 12.3E+3.
TEST(NumberFormatMask, RendersNumbersWithTheLocaleSeparators) {
  const MaskCase cases[] = {
      {"#,##0.00", 1234.5, "1,234.50", "1.234,50"},
      {"#,##0;(#,##0)", -1234.5, "(1,235)", "(1.235)"},
      {"#,##0", 1234567, "1,234,567", "1.234.567"},
      {"0.0%", 0.256, "25.6%", "25,6%"},
      {"0%", 0.5, "50%", "50%"},
      {"#,##0,,", 1500000, "2", "2"},
      {"0.0,", 12345, "12.3", "12,3"},
      {"000", 5, "005", "005"},
      {"??0", 5, "  5", "  5"},
      {"0.00", 2.675, "2.68", "2,68"},
      {"0.00", 0.1 + 0.2, "0.30", "0,30"},
      {"0", 0.5, "1", "1"},
      {"0", -2.5, "-3", "-3"},
      {"#,##0.00", -1234.5, "-1,234.50", "-1.234,50"},
      {"0.00", 1e20, "100000000000000000000.00", "100000000000000000000,00"},
      {"0;-0;\"zero\"", 0, "zero", "zero"},
      {"0;-0", 0, "0", "0"},
      {"0;(0)", -7, "(7)", "(7)"},
      {"\"Total: \"0", 42, "Total: 42", "Total: 42"},
      {"0\" kg\"", 3, "3 kg", "3 kg"},
      {"_(#,##0_);(#,##0)", 1234, " 1,234 ", " 1.234 "},
      {"[Red]0.0", 1.25, "1.3", "1,3"},
      {"[$-409]0.00", 1, "1.00", "1,00"},
      {"[$€-407] #,##0.00", 1234.5, "€ 1,234.50", "€ 1.234,50"},
      {"General", 1.5, "1.5", "1,5"},
      {"\"Val\"@", 2.5, "Val2.5", "Val2,5"},
      {"0.00E+00", 1234.5, "1.23E+03", "1,23E+03"},
      {"0.00E+00", 0.000123, "1.23E-04", "1,23E-04"},
      {"0.0E-0", 12345, "1.2E4", "1,2E4"},
      {"##0.0E+0", 12345.6789, "12.3E+3", "12,3E+3"},
      {"##0.0E+0", 0.000123456, "123.5E-6", "123,5E-6"},
      {"# #0.0E+0", 1234567, "1.2E+6", "1,2E+6"},
      {"00.00E+00", 12345.6789, "12.35E+03", "12,35E+03"},
      {"0.00E+00", 9.999, "1.00E+01", "1,00E+01"},
      {"0.00E+00", -1234.5, "-1.23E+03", "-1,23E+03"},
      {"0.00E+00", 0, "0.00E+00", "0,00E+00"},
      {"\\$0", 5, "$5", "$5"},
      {"0.00;;", 0, "0", "0"},
  };
  for (const MaskCase& c : cases) {
    SCOPED_TRACE(std::string(c.format) + " / " + std::to_string(c.value));
    EXPECT_EQ(Render(c.format, c.value, Us()), c.us);
    EXPECT_EQ(Render(c.format, c.value, De()), c.de);
  }
}

// Plain fixed-point formats take a short way; an empty quoted literal sends the same format down
// the general item walk, which must give the same text.
TEST(NumberFormatMask, PlainFixedFormatsShowWhatTheItemWalkShows) {
  // These six formats must take the plain fixed way; appending an empty quoted literal changes no
  // text but clears IsPlainFixed, so both masks must agree on every value in en-US and in fr-FR.
  for (const char* format : {"0", "0.00", "#,##0", "#,##0.00", "##0.0", "0.0000000000"}) {
    SCOPED_TRACE(format);
    TNumberFormatMask plain, walked;
    plain.Parse(format);
    walked.Parse(std::string(format) + "\"\"");
    ASSERT_TRUE(plain.Sections()[0].IsPlainFixed);
    ASSERT_FALSE(walked.Sections()[0].IsPlainFixed);
    std::uint64_t seed = 5;
    for (int i = 0; i < 3000; ++i) {
      seed = seed * 6364136223846793005u + 1442695040888963407u;
      // seed >> 34 leaves 30 bits and subtracting 2^29 centres them, so w runs from -2^29 to 2^29
      // - 1; the four values spread it over fractions, huge and tiny magnitudes.
      const auto w = static_cast<std::int64_t>(seed >> 34) - (std::int64_t{1} << 29);
      for (const double v : {static_cast<double>(w) / 7, static_cast<double>(w) / 1000,
                             static_cast<double>(w) * 1e9, static_cast<double>(w) * 1e-12}) {
        EXPECT_EQ(plain.Render(v, Us()), walked.Render(v, Us())) << v;
        EXPECT_EQ(plain.Render(v, Fr()), walked.Render(v, Fr())) << v;
      }
    }
  }
  // Optional digits, extra leading zeros, percent, a scaling comma, a currency sign, a lone # and
  // ? each keep a format off the plain way.
  for (const char* format : {"#,##0.0#", "00.00", "0%", "#,##0,", "$#,##0", "#", "0.0?"}) {
    TNumberFormatMask mask;
    mask.Parse(format);
    EXPECT_FALSE(mask.Sections()[0].IsPlainFixed) << format;
  }
}

// Fixed-point rounding works on the decimal digits: carries run through every place, a negative
// value keeps its sign when it rounds to zero, and the magnitudes and decimal counts at the ends
// of the range are written out in full.
TEST(NumberFormatMask, RoundsFixedPointOnDecimalDigits) {
  // Texts keep 15 significant digits and write zeros after them: the largest double shows as
  // 179769313486232 then 294 zeros, 1/3 with thirty places as 15 threes then 15 zeros. Carries run
  // all the way, so 999999.995 becomes 1,000,000.00 and 2147483647.995 becomes 2147483648.00.
  const std::string max_double = "179769313486232" + std::string(294, '0');
  const std::string thirty = "0." + std::string(30, '0');
  const struct {
    std::string format;
    double value;
    std::string us;
    std::string fr;
  } cases[] = {
      {"#,##0.00", 9.995, "10.00", "10,00"},
      {"#,##0.00", 999999.995, "1,000,000.00", "1\u00A0000\u00A0000,00"},
      {"#,##0.00", -1234567.8951, "-1,234,567.90", "-1\u00A0234\u00A0567,90"},
      {"#,##0", 999.5, "1,000", "1\u00A0000"},
      {"0.00", -0.004, "-0.00", "-0,00"},
      {"0", -0.4, "-0", "-0"},
      {"#,##0", -0.5, "-1", "-1"},
      {"0.00", -5e-324, "-0.00", "-0,00"},
      {"0.0000", 0.00005, "0.0001", "0,0001"},
      {"0.000", 0.0004999, "0.000", "0,000"},
      {"#,##0.00000", 12345.678901, "12,345.67890", "12\u00A0345,67890"},
      {"#,##0", 1e21, "1,000,000,000,000,000,000,000",
       "1\u00A0000\u00A0000\u00A0000\u00A0000\u00A0000\u00A0000\u00A0000"},
      {"0.0", 1.7976931348623157e308, max_double + ".0", max_double + ",0"},
      {thirty, 1.0 / 3, "0.333333333333333" + std::string(15, '0'),
       "0,333333333333333" + std::string(15, '0')},
      {thirty, 2147483647.25, "2147483647.25" + std::string(28, '0'),
       "2147483647,25" + std::string(28, '0')},
      {"0.00", 2147483647.995, "2147483648.00", "2147483648,00"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.format + " / " + std::to_string(c.value));
    EXPECT_EQ(Render(c.format, c.value, Us()), c.us);
    EXPECT_EQ(Render(c.format, c.value, Fr()), c.fr);
    // The item walk (an empty literal keeps the format from the plain way) agrees.
    EXPECT_EQ(Render(c.format + "\"\"", c.value, Fr()), c.fr);
  }
}

TEST(NumberFormatMask, RendersDatesAndTimes) {
  const double jan25 = 43855;  // 2020-01-25, a Saturday
  // de-DE puts in its month and day names and its date separator for '/', keeping the order of the
  // picture, so m/d/yyyy gives 1.25.2020. [h] and [mm] count elapsed time past a day: 1.5 days
  // plus 30 minutes is 36:30:00. The clock is rounded before it is shown: 0.99999999 days is
  // 86399.999 seconds, which rounds to the next midnight, 1899-12-31 00:00:00, and 18.6 hours
  // under [h] show as 19.
  const MaskCase cases[] = {
      {"yyyy-mm-dd", jan25, "2020-01-25", "2020-01-25"},
      {"m/d/yyyy", jan25, "1/25/2020", "1.25.2020"},
      {"dd.mm.yyyy", jan25, "25.01.2020", "25.01.2020"},
      {"[$-409]d-mmm-yy", jan25, "25-Jan-20", "25-Jan-20"},
      {"d-mmm-yy", 43900, "10-Mar-20", "10-Mär-20"},
      {"dddd, mmmm d, yyyy", jan25, "Saturday, January 25, 2020", "Samstag, Januar 25, 2020"},
      {"ddd mmmmm", jan25, "Sat J", "Sa J"},
      {"h:mm", 0.5, "12:00", "12:00"},
      {"h:mm AM/PM", 0.5, "12:00 PM", "12:00 PM"},
      {"h AM/PM", 0, "12 AM", "12 AM"},
      {"hh:mm am/pm", 0.75, "06:00 pm", "06:00 pm"},
      {"h a/p", 0.25, "6 a", "6 a"},
      {"h:mm:ss", 0.5 + 1.0 / 86400 * 61, "12:01:01", "12:01:01"},
      {"mm:ss.000", 1, "00:00.000", "00:00,000"},
      {"ss.0", 0.5 + 1.5 / 86400, "01.5", "01,5"},
      {"[h]:mm:ss", 1.5 + 30.0 / 1440, "36:30:00", "36:30:00"},
      {"[mm]:ss", 1.0 / 24, "60:00", "60:00"},
      {"[h]", 0.75 + 0.6 / 24, "19", "19"},
      {"yy/m/d h:mm", 43855.75, "20/1/25 18:00", "20.1.25 18:00"},
      {"mm:ss", 0.5 + 125.0 / 86400, "02:05", "02:05"},
      {"h:mm", 11.0 / 24, "11:00", "11:00"},
      {"yyyy-mm-dd hh:mm:ss", 0.99999999, "1899-12-31 00:00:00", "1899-12-31 00:00:00"},
  };
  for (const MaskCase& c : cases) {
    SCOPED_TRACE(std::string(c.format) + " / " + std::to_string(c.value));
    EXPECT_EQ(Render(c.format, c.value, Us()), c.us);
    EXPECT_EQ(Render(c.format, c.value, De()), c.de);
  }
}

// A picture is read once into steps; every kind of token, quotes and runs longer than a token.
TEST(DatePicture, ReadsEveryKindOfToken) {
  TDateTimeParts evening;  // Saturday 2020-01-25 18:00:00
  ASSERT_TRUE(DecodeDaySerial(43855.75, false, true, evening));
  TDateTimeParts morning;  // the same day at 06:00
  ASSERT_TRUE(DecodeDaySerial(43855.25, false, true, morning));
  // Pictures use M for month and m for minute; tokens longer than the longest form repeat it
  // (ddddd as dddd, MMMMM as MMMM, hhh as hh), y gives two digits and yyy four. Text in single or
  // double quotes is copied, an unterminated quote runs to the end, and in de-DE '/' becomes '.'
  // while ':' stays.
  const struct {
    const char* picture;
    const TDateTimeParts& parts;
    const LocaleSettings& locale;
    const char* text;
  } cases[] = {
      {"d dd ddd dddd ddddd", evening, Us(), "25 25 Sat Saturday Saturday"},
      {"M MM MMM MMMM MMMMM", evening, De(), "1 01 Jan Januar Januar"},
      {"y yy yyy yyyy yyyyy", evening, Us(), "20 20 2020 2020 2020"},
      {"h hh hhh H HH m mm mmm s ss sss", evening, Us(), "6 06 06 18 18 0 00 00 0 00 00"},
      {"t tt ttt", evening, Us(), "P PM PM"},
      {"t tt", morning, Us(), "A AM"},
      {"'quoted d' \"dq M\" x", evening, Us(), "quoted d dq M x"},
      {"'unterminated d M", evening, Us(), "unterminated d M"},
      {"''\"", evening, Us(), ""},
      {"//::", evening, De(), "..::"},
      {"yyyy-MM-dd'T'HH:mm:ss", evening, Us(), "2020-01-25T18:00:00"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.picture);
    EXPECT_EQ(RenderDatePicture(c.picture, c.parts, c.locale), c.text);
  }
}

// Date parts are padded as printf's "%0*lld" pads them, on the quick way for small values too.
TEST(DatePicture, PadsNumbersAsPrintfDoes) {
  const struct {
    long long value;
    int width;
  } cases[] = {{0, 1},    {0, 0},     {5, 2},  {5, 4},   {12, 1}, {2020, 2}, {2020, 4},
               {9999, 4}, {10000, 4}, {-5, 3}, {123, 0}, {7, 6},  {99, 3},   {-12345, 2}};
  // snprintf with %0*lld gives the expected text: a width at or below the digit count adds
  // nothing, and a negative value keeps its sign ahead of the zeros, so -5 at width 3 is -05. The
  // leading x checks that AppendPadded appends.
  for (const auto& c : cases) {
    char expected[32];
    std::snprintf(expected, sizeof expected, "%0*lld", c.width, c.value);
    std::string out = "x";
    AppendPadded(out, c.value, c.width);
    EXPECT_EQ(out, std::string("x") + expected) << c.value << " / " << c.width;
  }
}

// Digit counts are found by halving the range: every power of ten and the number before it.
TEST(TextSink, WritesUnsignedNumbersAtEveryLength) {
  // The limits 0 and 4294967295, plus each power of ten up to 10^9 and the number just below it;
  // power is 64-bit, so the step to 10^10 ends the loop without wrapping.
  std::vector<std::uint32_t> values = {0, 4294967295u};
  for (std::uint64_t power = 10; power <= 1'000'000'000; power *= 10) {
    values.push_back(static_cast<std::uint32_t>(power - 1));
    values.push_back(static_cast<std::uint32_t>(power));
  }
  for (const std::uint32_t v : values) {
    char text[16];
    const std::string written(text, PutUnsigned(text, v));
    EXPECT_EQ(written, std::to_string(v));
  }
}

// Separators longer than the stack buffer's spare room go through a larger one, and bytes of
// any kind are copied as they are.
TEST(NumberFormatTable, LongSeparatorsAreCopiedWhole) {
  // Separators far longer than one character must be copied whole: format 0 matches FloatToStr,
  // and format 4 groups 1234567.891 by thousands and rounds it to two places.
  LocaleSettings locale = Us();
  locale.DecimalSeparator = "<decimal-point>";
  locale.ThousandSeparator = "<thousands>";
  const TNumberFormatTable table;
  for (const double v : {1.5, -0.0625, 123456.789012, 2.0 / 3, 1e20, 7.0}) {
    SCOPED_TRACE(v);
    EXPECT_EQ(table.DisplayText(v, 0, locale, false), FloatToStr(v, locale));
  }
  EXPECT_EQ(table.DisplayText(1234567.891, 4, locale, false),
            "1<thousands>234<thousands>567<decimal-point>89");
}

// The clock is rounded half away from zero, to the millisecond and then, when asked, to the second;
// whole day numbers keep midnight.
TEST(DaySerial, RoundsTheClockHalfAwayFromZero) {
  struct Case {
    double serial;
    bool whole_seconds;
    const char* parts;  // year-month-day hour:minute:second.millisecond
  };
  // A day is 86,400,000 ms, so 1500 / 86,400,000 is 1.5 seconds: 2 s with whole seconds, 1.500
  // without. Negative serials count back from 1899-12-30, so -1.5 s rounds away from zero to
  // 23:59:58 on the day before, and -1.499 s kept to the millisecond is 23:59:58.501.
  const Case cases[] = {
      {1500.0 / 86'400'000, true, "1899-12-30 0:0:2.0"},
      {1499.0 / 86'400'000, true, "1899-12-30 0:0:1.0"},
      {1500.0 / 86'400'000, false, "1899-12-30 0:0:1.500"},
      {-1500.0 / 86'400'000, true, "1899-12-29 23:59:58.0"},
      {-1499.0 / 86'400'000, false, "1899-12-29 23:59:58.501"},
      {45000.0, true, "2023-3-15 0:0:0.0"},
      {-1.0, false, "1899-12-29 0:0:0.0"},
      {45000.99999999, true, "2023-3-16 0:0:0.0"},
      {45000.75, false, "2023-3-15 18:0:0.0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.serial);
    TDateTimeParts parts;
    ASSERT_TRUE(DecodeDaySerial(c.serial, false, c.whole_seconds, parts));
    char text[64];
    std::snprintf(text, sizeof text, "%d-%d-%d %d:%d:%d.%d", parts.Year, parts.Month, parts.Day,
                  parts.Hour, parts.Minute, parts.Second, parts.Millisecond);
    EXPECT_STREQ(text, c.parts);
  }
}

// Every day number from 0001-01-01 to 9999-12-31 against a calendar stepped one day at a time.
TEST(DaySerial, MatchesACalendarSteppedDayByDay) {
  // Starts at 0001-01-01, day number -693593, with Monday as 1 so that (weekday + 1) % 7 puts
  // Sunday at 0, and steps with the Gregorian leap rule up to day 2958465, 9999-12-31.
  int year = 1, month = 1, day = 1, weekday = 1;  // 0001-01-01 was a Monday
  const auto days_in = [](int y, int m) {
    constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    return m == 2 && leap ? 29 : kDays[m - 1];
  };
  for (int serial = -693'593; serial < 2'958'466; ++serial) {
    TDateTimeParts parts;
    ASSERT_TRUE(DecodeDaySerial(serial, false, true, parts)) << serial;
    ASSERT_TRUE(parts.Year == year && parts.Month == month && parts.Day == day &&
                parts.DayOfWeek == weekday)
        << serial << ": " << parts.Year << "-" << parts.Month << "-" << parts.Day;
    weekday = (weekday + 1) % 7;
    if (++day > days_in(year, month)) {
      day = 1;
      if (++month > 12) {
        month = 1;
        ++year;
      }
    }
  }
  // One step past the last day rolls the stepped calendar into the year 10000, so the loop covered
  // every year.
  EXPECT_EQ(year, 10000);
}

TEST(NumberFormatMask, DateSystem1904CountsFromNewYear1904) {
  // Day 0 is 1904-01-01 in the 1904 system and 1899-12-30 otherwise; the systems are 1462 days
  // apart, so 43855 - 1462 gives the same date.
  EXPECT_EQ(Render("yyyy-mm-dd", 0, Us(), true), "1904-01-01");
  EXPECT_EQ(Render("yyyy-mm-dd", 0, Us(), false), "1899-12-30");
  EXPECT_EQ(Render("yyyy-mm-dd", 43855 - 1462, Us(), true), "2020-01-25");
}

// The calendar holds from 0001-01-01 to the last moment of 9999 in both date systems; a clock
// rounded up from there shows the year 10000, and values outside are shown as plain numbers.
TEST(NumberFormatMask, DatesAtTheEndsOfTheRange) {
  // -693593 is 0001-01-01 in the 1900 system, and -693593 - 1462 is the same day in the 1904 one.
  // 2958465.99998 is 86398.3 seconds into the last day, shown as 23:59:58, while
  // 2958465.9999999991 rounds to the next midnight in 10000. Day numbers past either end, and the
  // half day before the first, fall back to the plain number. 59.9994 seconds show as 59.999 with
  // milliseconds but carry to 12:01:00 without them.
  const struct {
    const char* format;
    double value;
    bool date1904;
    const char* us;
  } cases[] = {
      {"yyyy-mm-dd ddd", -693593, false, "0001-01-01 Mon"},
      {"yyyy-mm-dd ddd", -693593 - 1462, true, "0001-01-01 Mon"},
      {"yyyy-mm-dd dddd", 0, true, "1904-01-01 Friday"},
      {"yy-m-d", 2958465, false, "99-12-31"},
      {"yyyy-mm-dd hh:mm:ss", 2958465.99998, false, "9999-12-31 23:59:58"},
      {"yyyy-mm-dd hh:mm", 2958465.9999999991, false, "10000-01-01 00:00"},
      {"yyyy-mm-dd", 2958466, false, "2958466"},
      {"yyyy-mm-dd", 2958466 - 1462, true, "2957004"},
      {"yyyy-mm-dd", -693594, false, "-693594"},
      {"yyyy-mm-dd", -693593.5, false, "-693593.5"},
      {"[h]:mm:ss.00", 1 + 0.75 / 86400, false, "24:00:00.75"},
      {"hh:mm:ss.000", 0.5 + 59.9994 / 86400, false, "12:00:59.999"},
      {"hh:mm:ss", 0.5 + 59.9994 / 86400, false, "12:01:00"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.format) + " / " + std::to_string(c.value));
    EXPECT_EQ(Render(c.format, c.value, Us(), c.date1904), c.us);
  }
  const TNumberFormatTable table;
  EXPECT_EQ(table.DisplayText(-693593, 14, Us(), false), "1/1/0001");
  EXPECT_EQ(table.DisplayText(2958465.9999999991, 22, De(), false), "01.01.10000 00:00:00");
}

TEST(NumberFormatMask, ParsesSectionsFlagsAndColours) {
  TNumberFormatMask mask;
  // The [Blue] that opens the first section is dropped from CleanText and leaves Color at None,
  // while the later [Red] is kept in both. More than four sections keep four, six trailing commas
  // count as four, and a semicolon inside quotes splits nothing.
  mask.Parse("[Blue]#,##0.00_);[Red](#,##0.00);0;@");
  ASSERT_EQ(mask.Sections().size(), 4u);
  EXPECT_EQ(mask.CleanText(), "#,##0.00_);[Red](#,##0.00);0;@");
  EXPECT_EQ(mask.Sections()[0].Color, TFormatColor::None);  // the leading group is dropped
  EXPECT_EQ(mask.Sections()[1].Color, TFormatColor::Red);
  EXPECT_TRUE(mask.Sections()[0].HasThousands);
  EXPECT_EQ(mask.Sections()[0].DecimalPlaces, 2);
  EXPECT_TRUE(mask.Sections()[2].IsZero);
  EXPECT_TRUE(mask.Sections()[3].IsText);

  mask.Parse("0;1;2;3;4;5");
  EXPECT_EQ(mask.Sections().size(), 4u);

  mask.Parse("0.00,,,,,,");
  EXPECT_EQ(mask.Sections()[0].TrailingCommas, 4);

  mask.Parse("\"a;b\"0");
  EXPECT_EQ(mask.Sections().size(), 1u);

  // Digits make a section numeric even when date letters appear in it.
  mask.Parse("0 \"d\"");
  EXPECT_FALSE(mask.Sections()[0].IsDateTime);
}

TEST(NumberFormatMask, RejectsFormatsOf256CharactersOrMore) {
  TNumberFormatMask mask;
  // 255 characters parse; 300 throw an Error carrying the message below.
  EXPECT_NO_THROW(mask.Parse(std::string(255, '0')));
  try {
    mask.Parse(std::string(300, '0'));
    FAIL() << "no error";
  } catch (const Error& e) {
    EXPECT_STREQ(e.what(), "Format string more than 255 characthers");
  }
}

TEST(NumberFormatTable, UsesTheLocalePicturesForTheThreeLocaleIds) {
  const TNumberFormatTable table;
  struct Case {
    int id;
    double value;
    const char* us;
    const char* de;
  };
  // Ids 14, 20 and 22 follow the locale's own date and time pictures, so en-US and de-DE differ in
  // order and clock, while id 15 gives the same text in both. Id 0 writes 1e20 as 1E20 and 1.5e-7
  // as 1.5E-7, and id 3 rounds 1234.4 to 1,234. In the 1904 system id 14 shows day 0 as 1/1/1904.
  const Case cases[] = {
      {14, 43855, "1/25/2020", "25.01.2020"},
      {20, 0.75, "6:00:00 PM", "18:00:00"},
      {22, 43855, "1/25/2020", "25.01.2020"},
      {22, 43855.5, "1/25/2020 12:00:00 PM", "25.01.2020 12:00:00"},
      {0, 1.5, "1.5", "1,5"},
      {0, 1e20, "1E20", "1E20"},
      {0, 1.5e-7, "1.5E-7", "1,5E-7"},
      {0, 0, "0", "0"},
      {3, 1234.4, "1,234", "1.234"},
      {15, 43855, "25-Jan-20", "25-Jan-20"},
      {46, 1.5 + 30.0 / 1440, "36:30:00", "36:30:00"},
      {49, 12.5, "12.5", "12,5"},
      {7, 12.5, "12.5", "12,5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    EXPECT_EQ(table.DisplayText(c.value, c.id, Us(), false), c.us);
    EXPECT_EQ(table.DisplayText(c.value, c.id, De(), false), c.de);
  }
  EXPECT_EQ(table.DisplayText(0, 14, Us(), true), "1/1/1904");
}

// Short decimals take a quicker way to their digits; the texts must stay those of the general
// conversion and of decimal rounding. Values around the edges of that way (huge, tiny, not quite
// a short decimal) are in the sweep too.
TEST(NumberFormatTable, ShortDecimalsShowTheirExactDigits) {
  const TNumberFormatTable table;
  TNumberFormatMask two_places;
  two_places.Parse("#,##0.00");
  std::uint32_t seed = 7;
  const auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return static_cast<std::int64_t>(seed >> 4);
  };
  for (int i = 0; i < 20000; ++i) {
    // A third of the samples keep w below 100000 in size, the rest go up to 2^28; the sign
    // alternates with i. The last two values sit just off a four-place decimal and next to
    // 2147483647.
    const std::int64_t w = (i % 3 == 0 ? next() % 100000 : next()) * (i % 2 == 0 ? 1 : -1);
    const double values[] = {static_cast<double>(w) / 10000,
                             static_cast<double>(w) / 100,
                             static_cast<double>(w) / 7,
                             static_cast<double>(w) * 1e-9,
                             static_cast<double>(w) / 10000 + 1e-13,
                             2147483647.0 + w % 3 / 4.0};
    for (const double v : values) {
      SCOPED_TRACE(v);
      EXPECT_EQ(table.DisplayText(v, 0, Us(), false), FloatToStr(v, Us()));
      EXPECT_EQ(table.DisplayText(v, 0, De(), false), FloatToStr(v, De()));
    }
    // w / 10^4 shown with two places: rounded half away from zero on the decimal digits (a
    // negative value keeps its sign even when it rounds to zero).
    const std::int64_t hundredths = (std::abs(w) + 50) / 100;
    // For w = -12345, (12345 + 50) / 100 = 123 hundredths, giving -1.23; for w = -40 the result is
    // 0 hundredths and the text is -0.00.
    std::string expected = std::to_string(hundredths % 100);
    if (expected.size() < 2) expected.insert(0, "0");
    std::string whole = std::to_string(hundredths / 100);
    // Puts a comma before every group of three digits, counted from the right.
    for (std::size_t at = whole.size(); at > 3; at -= 3)
      whole.insert(at - 3, ",");
    expected = (w < 0 ? "-" : "") + whole + "." + expected;
    SCOPED_TRACE(w);
    EXPECT_EQ(two_places.Render(static_cast<double>(w) / 10000, Us()), expected);
  }
}

// The integer way to 15 significant digits against the library's correctly rounded conversion:
// random bit patterns, values with short binary fractions (exact ties among them) and the ends of
// the range.
TEST(SignificantDigits, MatchTheCorrectlyRoundedConversion) {
  std::uint64_t seed = 11;
  const auto next = [&seed] {
    seed = seed * 6364136223846793005u + 1442695040888963407u;
    return seed >> 11;
  };
  std::vector<double> values = {1.0,
                                9.999999999999995,
                                123456789012345.5,
                                123456789012344.5,
                                999999999999999.4,
                                999999999999999.5,
                                0.5,
                                1e15,
                                -2.5};
  for (int i = 0; i < 100000; ++i) {
    // next gives 53 bits; the top 53 of the pattern come from one call and the low 11 from
    // another, so NaNs, infinities and subnormals occur and must be refused by the range check
    // below.
    std::uint64_t bits = next() << 11 | next() >> 42;
    double random = 0;
    std::memcpy(&random, &bits, sizeof random);
    values.push_back(random);
    // An integer of up to 53 bits times 2^-k, for k below 60, has a short binary fraction, so
    // exact halfway ties between 15-digit texts occur.
    values.push_back(std::ldexp(static_cast<double>(next()), -static_cast<int>(next() % 60)));
    // Integers below 10^15 plus a multiple of one sixteenth give more ties at the fifteenth digit,
    // such as a 15-digit integer plus one half.
    values.push_back(static_cast<double>(next() % 1'000'000'000'000'000) +
                     static_cast<double>(next() % 16) / 16);
  }
  for (const double v : values) {
    char digits[16];
    int exponent = 0;
    const bool found = FifteenDigits(v, digits, exponent);
    const double magnitude = std::fabs(v);
    // FifteenDigits answers only for magnitudes from 1 up to just under 999999999999999.5; for
    // anything else, NaN included, it must return false.
    if (!(magnitude >= 1 && magnitude < 999999999999999.5)) {
      EXPECT_FALSE(found) << v;
      continue;
    }
    ASSERT_TRUE(found) << v;
    char expected[40];
    // to_chars in scientific form with 14 places gives 15 correctly rounded digits as
    // d.dddddddddddddde+XX; characters 0 and 2 to 15 are the digits, and the signed exponent
    // starts at 17.
    const auto end = std::to_chars(expected, expected + sizeof expected, magnitude,
                                   std::chars_format::scientific, 14);
    const std::string text(expected, end.ptr);  // d.dddddddddddddde+XX
    EXPECT_EQ(std::string(digits, 15), text.substr(0, 1) + text.substr(2, 14)) << v;
    EXPECT_EQ(exponent, std::stoi(text.substr(17))) << v;
  }
}

TEST(NumberFormatTable, GeneralTextOfLongFractionsIsFloatToStrs) {
  // Values with more than 15 significant digits, near the top of the 15-digit range or just off a
  // short fraction; General text must equal FloatToStr in both locales.
  for (const double v : {123456789012345.4, 100000000000000.3, 999999999999999.4, 999999999999999.7,
                         1.0000000000000002, 333333.33333333331, -2.0 / 3, -1234.5678901234567,
                         9007199254740993.0 / 8}) {
    SCOPED_TRACE(v);
    EXPECT_EQ(TNumberFormatTable().DisplayText(v, 0, Us(), false), FloatToStr(v, Us()));
    EXPECT_EQ(TNumberFormatTable().DisplayText(v, 0, De(), false), FloatToStr(v, De()));
  }
}

TEST(NumberFormatTable, FileFormatsReplaceTextsAndKeepFailures) {
  TNumberFormatTable table;
  // A file format replaces any earlier one for its id, built-in id 2 included. A format too long
  // to parse throws on every use, the second as well as the first. Reset drops file formats and
  // gives id 2 back its built-in text.
  table.SetFormat(164, "0.000");
  EXPECT_EQ(table.DisplayText(1.5, 164, Us(), false), "1.500");
  table.SetFormat(164, "0.0");  // a later FORMAT record for the same id wins
  EXPECT_EQ(table.DisplayText(1.5, 164, Us(), false), "1.5");
  table.SetFormat(2, "0.0000");
  EXPECT_EQ(table.DisplayText(1.5, 2, Us(), false), "1.5000");
  table.SetFormat(165, std::string(260, '#'));
  EXPECT_THROW(table.DisplayText(1, 165, Us(), false), Error);
  EXPECT_THROW(table.DisplayText(1, 165, Us(), false), Error);
  table.Reset();
  EXPECT_EQ(table.FormatText(164), nullptr);
  EXPECT_EQ(*table.FormatText(2), "0.00");
}

}  // namespace
}  // namespace vellutab
