/*
 * Checks how date texts are converted and parsed on the built-in en-US and de-DE profiles.
 * ConvertValue turns spreadsheet day numbers into date text and hands other formats back
 * unchanged. ParseDateTime reads a text by a format pattern into DateTimeParts and falls back to
 * 1900-01-01 when the text doesn't fit, while ParseDateTimeStrict throws instead.
 * TAccessDateFormatParser adds looser digit widths, display names and MatchDateFields, and
 * TDateLocaleTranslator maps locale month names and AM/PM words. Each test builds its own parser
 * from a locale value, and Text turns parsed parts into one comparable string.
 */
#include "valueparse/date_format_parser.h"

#include <gtest/gtest.h>

#include "platform/error.h"
#include "valueparse/access_date_format_parser.h"

namespace vellutab {
namespace {

// Both helpers dereference the result of BuiltInLocale without a check, so they rely on the en-US
// and de-DE profiles being built in; each returns a LocaleSettings value that a test may change.
LocaleSettings Us() {
  return *BuiltInLocale("en-US");
}
LocaleSettings German() {
  return *BuiltInLocale("de-DE");
}

// A German profile whose AM/PM words are the German ones, as some systems set them.
LocaleSettings GermanWithAmPmWords() {
  LocaleSettings locale = German();
  locale.TimeAMString = "vorm.";
  locale.TimePMString = "nachm.";
  return locale;
}

// Prints every field at fixed width with zero padding and three millisecond digits, so whole parts
// compare as one string and a failing case shows every field.
std::string Text(const DateTimeParts& p) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d:%02d.%03d", p.year, p.month, p.day,
                p.hour, p.minute, p.second, p.millisecond);
  return buffer;
}

struct ConvertCase {
  const char* text;
  const char* format;
  const char* expected;
};

TEST(DateFormatParser, ConvertsExcelDayNumbersAndPassesOtherFormatsThrough) {
  // Format names match without regard to case. The whole part counts days from 1899-12-30 and the
  // fraction is the share of a day: 43855.75 is 2020-01-25 plus 0.75 × 24 = 18 hours. Under detect
  // per record a whole number gives only the date, a value under 1 only the time, and other text
  // passes through unchanged, as do formats that are not the Excel ones and an empty text.
  const ConvertCase cases[] = {
      {"43855", "Excel Date", "2020-01-25"},
      {"43855.75", "Excel DateTime", "2020-01-25 18:00:00"},
      {"0.5", "Excel Time", "12:00:00"},
      {"0", "Excel Date", "00:00:00"},
      {"1", "excel date", "1899-12-31"},
      {"43855", "detect per record", "2020-01-25"},
      {"0.25", "Detect Per Record", "06:00:00"},
      {"2020-01-25", "detect per record", "2020-01-25"},
      {"25/01/2020", "dd/mm/yyyy", "25/01/2020"},
      {"", "Excel Date", ""},
  };
  TDateFormatParser parser(Us());
  for (const ConvertCase& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " / " + c.format);
    EXPECT_EQ(parser.ConvertValue(c.text, c.format), c.expected);
  }
}

TEST(DateFormatParser, ExcelConversionOnADecimalCommaSystemKeepsTheTime) {
  TDateFormatParser parser(German());
  // The de-DE profile accepts both the comma and the point in a day number, and the fraction still
  // becomes 18:00.
  EXPECT_EQ(parser.ConvertValue("43855,75", "Excel DateTime"), "2020-01-25 18:00:00");
  EXPECT_EQ(parser.ConvertValue("43855.75", "Excel DateTime"), "2020-01-25 18:00:00");
  EXPECT_EQ(parser.ConvertValue("0,5", "Excel Time"), "12:00:00");
}

TEST(DateFormatParser, ExcelTimeUsesTheLocaleTimeSeparator) {
  LocaleSettings locale = Us();
  locale.TimeSeparator = ".";
  TDateFormatParser parser(locale);
  // The time part is joined with the locale's TimeSeparator, so noon prints as 12.00.00 while the
  // date keeps its hyphens.
  EXPECT_EQ(parser.ConvertValue("43855.5", "Excel DateTime"), "2020-01-25 12.00.00");
}

TEST(DateFormatParser, ExcelConversionRejectsWhatIsNoDate) {
  TDateFormatParser parser(Us());
  try {
    // 3000000 lies past day 2958465, which the day-number tests map to 9999-12-31, so no date
    // exists for it.
    parser.ConvertValue("3000000", "Excel Date");
    FAIL() << "no error";
  } catch (const Error& e) {
    EXPECT_STREQ(e.what(), "'3000000' is not a valid date and time");
  }
  // A text that is no number must not become a made-up date.
  EXPECT_THROW(parser.ConvertValue("soon", "Excel Date"), Error);
}

struct ParseCase {
  const char* text;
  const char* format;
  const char* expected;
};

TEST(DateFormatParser, ParsesTheGroupsOfTheFormatPattern) {
  // A non-fitting text or an unknown format yields 1900-01-01 00:00:00 instead of an error, and
  // the lower-case t does not match the pattern's T. Six fraction digits keep only milliseconds
  // (123456 gives 123), two digits scale up (12 gives 120 ms), PM turns 10:30 into 22:30, and a
  // TZR offset is not applied, so 10:30+05:45 stays 10:30.
  const ParseCase cases[] = {
      {"25/01/2020", "dd/mm/yyyy", "2020-01-25 00:00:00.000"},
      {"01/25/20 10:30:00 PM", "mm/dd/yy hh:mi:ss AM", "2020-01-25 22:30:00.000"},
      {"01/25/20 12:15:00 PM", "mm/dd/yy hh:mi:ss AM", "2020-01-25 12:15:00.000"},
      {"01/25/20 12:15:00 AM", "mm/dd/yy hh:mi:ss AM", "2020-01-25 12:15:00.000"},
      {"25 Jan 2020", "dd mon yyyy", "2020-01-25 00:00:00.000"},
      {"25 JAN 2020", "DD MON YYYY", "2020-01-25 00:00:00.000"},
      {"2020-01-25T10:30:00", "yyyy-mm-ddThh24:mi:ss", "2020-01-25 10:30:00.000"},
      {"2020-01-25t10:30:00", "yyyy-mm-ddThh24:mi:ss", "1900-01-01 00:00:00.000"},
      {"2020-01-25 10:30:15.123456", "yyyy-mm-dd hh24:mi:ss.ffffff", "2020-01-25 10:30:15.123"},
      {"2020-01-25 10:30:15.12", "yyyy-mm-dd hh24:mi:ss.ff", "2020-01-25 10:30:15.120"},
      {"2020-01-25 10:30:15.1", "yyyy-mm-dd hh24:mi:ss.f", "2020-01-25 10:30:15.000"},
      {"2020-01-25 10:30:00+05:45", "yyyy-mm-dd hh24:mi:ssTZR", "2020-01-25 10:30:00.000"},
      {"01/01/99", "mm/dd/yy", "2099-01-01 00:00:00.000"},
      {"20-01-25 10:30", "dd-mm-yy hh24:mi", "2020-01-25 10:30:00.000"},
      {"20200125", "yyyymmdd", "2020-01-25 00:00:00.000"},
      {"Jan 25 2020 10:30:00:250PM", "mon dd yyyy hh:mi:ss:fffAM", "2020-01-25 22:30:00.250"},
      {"25 March 2020", "dd mon yyyy", "2020-01-25 00:00:00.000"},  // no month number
      {"not a date", "dd/mm/yyyy", "1900-01-01 00:00:00.000"},
      {"25/01/2020", "no such format", "1900-01-01 00:00:00.000"},
  };
  const TDateFormatParser parser(Us());
  for (const ParseCase& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " / " + c.format);
    EXPECT_EQ(Text(parser.ParseDateTime(c.text, c.format)), c.expected);
  }
}

TEST(DateFormatParser, ReadsGermanMonthNames) {
  const TDateFormatParser parser(German());
  // Month names come from the locale's short names, so Mär and Dez give 3 and 12; the English dec
  // is still read on de-DE.
  EXPECT_EQ(Text(parser.ParseDateTime("25 Mär 2020", "dd mon yyyy")), "2020-03-25 00:00:00.000");
  EXPECT_EQ(Text(parser.ParseDateTime("01 Dez 2020", "dd mon yyyy")), "2020-12-01 00:00:00.000");
  EXPECT_EQ(Text(parser.ParseDateTime("01 dec 2020", "dd mon yyyy")), "2020-12-01 00:00:00.000");
}

TEST(DateFormatParser, ImpossibleComponentsFailToEncode) {
  const TDateFormatParser parser(Us());
  // Each text fits its pattern, but the numbers form no date: 31 February, hour 24, and 29
  // February 2021, which is no leap year. Even non-strict ParseDateTime throws here rather than
  // falling back.
  for (const auto& [text, format] :
       {std::pair{"31/02/2020", "dd/mm/yyyy"}, std::pair{"24:00:00", "hh24:mi:ss"},
        std::pair{"29/02/2021", "dd/mm/yyyy"}}) {
    SCOPED_TRACE(text);
    try {
      parser.ParseDateTime(text, format);
      ADD_FAILURE() << "no error";
    } catch (const Error& e) {
      EXPECT_STREQ(e.what(), "Invalid argument to date encode");
    }
  }
  // 2020 is a leap year, so 29 February encodes.
  EXPECT_EQ(Text(parser.ParseDateTime("29/02/2020", "dd/mm/yyyy")), "2020-02-29 00:00:00.000");
}

TEST(DateFormatParser, StrictParsingRejectsTextsThatDoNotFit) {
  const TDateFormatParser parser(Us());
  // Every case where ParseDateTime would fall back to 1900-01-01, and an impossible date, becomes
  // an Error.
  EXPECT_THROW(parser.ParseDateTimeStrict("not a date", "dd/mm/yyyy"), Error);
  EXPECT_THROW(parser.ParseDateTimeStrict("25 March 2020", "dd mon yyyy"), Error);
  EXPECT_THROW(parser.ParseDateTimeStrict("25/01/2020", "no such format"), Error);
  EXPECT_THROW(parser.ParseDateTimeStrict("31/02/2020", "dd/mm/yyyy"), Error);
  EXPECT_EQ(Text(parser.ParseDateTimeStrict("03/04/2020", "dd/mm/yyyy")),
            "2020-04-03 00:00:00.000");
}

TEST(DateFormatParser, AChosenFormatFixesTheDayMonthOrderForEveryWidth) {
  struct Case {
    const char* text;
    const char* format;
    const char* parsed;  // empty: refused
  };
  // TAccessDateFormatParser's strict parsing takes a day and month of one or two digits and a year
  // of two or four digits whatever width the format writes; only the day-month order comes from
  // the format, so 3/4/20 is 3 April under dd/mm/yyyy and 4 March under mm/dd/yyyy. Wrong order,
  // 31 April, a three-digit year, a leading year or a missing year all throw the same does-not-fit
  // message.
  const Case cases[] = {
      {"3/4/20", "dd/mm/yyyy", "2020-04-03 00:00:00.000"},
      {"03/04/2020", "dd/mm/yyyy", "2020-04-03 00:00:00.000"},
      {"3/4/2020", "dd/mm/yy", "2020-04-03 00:00:00.000"},
      {"3/4/20", "mm/dd/yyyy", "2020-03-04 00:00:00.000"},
      {"3-4-20", "dd-mm-yyyy", "2020-04-03 00:00:00.000"},
      {"3.4.20", "dd.mm.yyyy", "2020-04-03 00:00:00.000"},
      {"3/4/20 10:30:00 PM", "dd/mm/yyyy hh:mi:ss AM", "2020-04-03 22:30:00.000"},
      {"12/25/2020", "dd/mm/yyyy", ""},  // month 25
      {"25/12/2020", "mm/dd/yyyy", ""},
      {"31/04/2020", "dd/mm/yyyy", ""},
      {"3/4/202", "dd/mm/yyyy", ""},  // a three-digit year is no shape of the format
      {"2020/04/03", "dd/mm/yyyy", ""},
      {"3/4", "dd/mm/yyyy", ""},
  };
  const TAccessDateFormatParser parser(Us());
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " / " + c.format);
    // An empty expected text marks a case that must be refused.
    if (*c.parsed == '\0') {
      try {
        parser.ParseDateTimeStrict(c.text, c.format);
        ADD_FAILURE() << "accepted";
      } catch (const Error& error) {
        EXPECT_EQ(std::string(error.what()),
                  "'" + std::string(c.text) + "' does not fit the date format " + c.format);
      }
    } else {
      EXPECT_EQ(Text(parser.ParseDateTimeStrict(c.text, c.format)), c.parsed);
    }
  }
}

TEST(DateFormatParser, MatchedFieldsTellWhichPartsTheFormatCarries) {
  const TAccessDateFormatParser parser(Us());
  // The result is checked for presence and then holds the parts plus flags for whether the format
  // carries a date and a time.
  const auto date = parser.MatchDateFields("03/04/2020", "dd/mm/yyyy");
  ASSERT_TRUE(date);
  EXPECT_EQ(date->parts.day, 3);
  EXPECT_EQ(date->parts.month, 4);
  EXPECT_TRUE(date->has_date);
  EXPECT_FALSE(date->has_time);
  // A display name of the Access parser finds its table format.
  const auto both = parser.MatchDateFields("04/03/20 18:05:00", "mm/dd/yy hh:mi:ss");
  ASSERT_TRUE(both);
  // mm/dd/yy reads 04 as the month and 03 as the day, and the two-digit year 20 becomes 2020.
  EXPECT_EQ(Text(both->parts), "2020-04-03 18:05:00.000");
  // The nnn group carries milliseconds, and with both a date and a time in the format both flags
  // are set.
  const auto stamp = parser.MatchDateFields("2020-01-25 10:30:00.250", "yyyy-mm-dd hh:mi:ss.nnn");
  ASSERT_TRUE(stamp);
  EXPECT_EQ(Text(stamp->parts), "2020-01-25 10:30:00.250");
  EXPECT_TRUE(stamp->has_date);
  EXPECT_TRUE(stamp->has_time);
  const auto time = parser.MatchDateFields("10:30:00", "hh:mi:ss");
  ASSERT_TRUE(time);
  EXPECT_FALSE(time->has_date);
  EXPECT_TRUE(time->has_time);

  // The order-free text a writer can hand to the database.
  EXPECT_EQ(IsoDateTimeText(*date), "2020-04-03");
  // IsoDateTimeText writes only what the flags name, year first whatever the source order: a date
  // alone, date and time joined by a space, or a time alone.
  EXPECT_EQ(IsoDateTimeText(*both), "2020-04-03 18:05:00");
  EXPECT_EQ(IsoDateTimeText(*time), "10:30:00");
}

TEST(DateLocaleTranslator, TranslatesMonthNamesAndAmPmWordsOfTheLocale) {
  const TDateLocaleTranslator us(Us());
  // MonthNumber ignores case and replaces the three-letter abbreviation with the month number as
  // text.
  EXPECT_EQ(us.MonthNumber("Jan"), "1");
  EXPECT_EQ(us.MonthNumber("JAN"), "1");
  EXPECT_EQ(us.MonthNumber("jan"), "1");
  EXPECT_EQ(us.MonthNumber("Dec"), "12");
  EXPECT_EQ(us.MonthNumber("March"), "3ch");

  const TDateLocaleTranslator german(GermanWithAmPmWords());
  // HasMonthName looks for the locale's names in the case the locale writes them, so Mär is found
  // and mär is not; TranslateMonthNames rewrites a found name to the lower-case English
  // abbreviation.
  EXPECT_TRUE(german.HasMonthName("25 Mär 2020"));
  EXPECT_FALSE(german.HasMonthName("25 mär 2020"));
  EXPECT_EQ(german.TranslateMonthNames("25 Mär 2020"), "25 mar 2020");
  EXPECT_EQ(german.MonthNumber("Okt"), "10");
  // Only the locale's own AM/PM words count, here vorm. and nachm.; the English PM does not, and
  // TranslateAmPm turns a found word into AM or PM.
  EXPECT_TRUE(german.HasAmPmWord("10:30 nachm."));
  EXPECT_FALSE(german.HasAmPmWord("10:30 PM"));
  EXPECT_EQ(german.TranslateAmPm("10:30 nachm."), "10:30 PM");
  EXPECT_EQ(german.TranslateAmPm("10:30 vorm."), "10:30 AM");
}

TEST(DateLocaleTranslator, EmptyLocaleWordsNeverMatch) {
  LocaleSettings locale = Us();
  // Cleared AM/PM words and a cleared first month name must match nothing, so texts without such
  // words stay unchanged.
  locale.TimeAMString.clear();
  locale.TimePMString.clear();
  locale.ShortMonthNames[0].clear();
  const TDateLocaleTranslator translator(locale);
  EXPECT_FALSE(translator.HasAmPmWord("10:30"));
  EXPECT_EQ(translator.TranslateAmPm("10:30"), "10:30");
  EXPECT_FALSE(translator.HasMonthName("25 2020"));
}

TEST(DateFormatParser, NamesFormatsForDisplay) {
  TDateFormatParser base(Us());
  // The base parser names formats with hh24 and fff, falls back to its default for text that is no
  // date, and lists Auto Detect first; SqlFormatText leaves a dd/mm/yyyy name for ftDateTime
  // unchanged.
  EXPECT_EQ(base.DefaultFormat(), "yyyy-mm-dd hh24:mi:ss");
  EXPECT_EQ(base.DetectFormatName("Hello"), "yyyy-mm-dd hh24:mi:ss");
  EXPECT_EQ(base.DetectFormatName("2020-01-25 10:30:00.123"), "yyyy-mm-dd hh24:mi:ss.fff");
  ASSERT_FALSE(base.FormatNames().empty());
  EXPECT_EQ(base.FormatNames().front(), "Auto Detect");
  EXPECT_EQ(base.FormatNames()[1], "dd/mon/yyyy:hh24:mi:ss TZR");
  EXPECT_EQ(base.SqlFormatText("dd/mm/yyyy", TFieldType::ftDateTime), "dd/mm/yyyy");

  TAccessDateFormatParser access(Us());
  // The Access parser shows the same formats with hh and nnn; RawFormatName maps such a display
  // name back to the base name without regard to case and leaves a name it does not know as given.
  EXPECT_EQ(access.DefaultFormat(), "yyyy-mm-dd hh:mi:ss");
  EXPECT_EQ(access.DetectFormatName("2020-01-25 10:30:00.123"), "yyyy-mm-dd hh:mi:ss.nnn");
  EXPECT_EQ(access.FormatNames()[1], "dd/mon/yyyy:hh:mi:ss TZR");
  EXPECT_EQ(access.RawFormatName("YYYY-MM-DD HH:MI:SS.NNN"), "yyyy-mm-dd hh24:mi:ss.fff");
  EXPECT_EQ(access.RawFormatName("auto detect"), "auto detect");
  for (const std::string& name : access.FormatNames()) {
    EXPECT_EQ(name.find("hh24"), std::string::npos) << name;
  }
}

}  // namespace
}  // namespace vellutab
