/*
 * Checks that date texts become OLE dates and that those dates print back as ISO text.
 * ParseDateText reads each text using the given day-month order and the locale's month names and
 * time separator. OleDateToIsoText renders the result, so one comparison checks both directions.
 * The expected ISO text is empty when no date should come out. A large sweep also checks that
 * ParseDateText gives the same answer as ParseDateTextInPieces for every numeric date shape.
 */
#include "accessdb/sql/date_text.h"

#include <gtest/gtest.h>

namespace vellutab::accessdb::sql {
namespace {

// One row of the table: the text to read, the day-month order to try first, and the ISO text
// OleDateToIsoText should give back.
struct DateCase {
  std::string text;
  DateOrder order;
  std::string iso;  // empty: no date
};

TEST(DateTextTest, ReadsTheTextsTheWriterBinds) {
  constexpr auto kMdy = DateOrder::kMonthDayYear;
  constexpr auto kDmy = DateOrder::kDayMonthYear;
  // Two-digit years split at 30: 29 gives 2029 and 30 gives 1930. A time alone lands on day zero,
  // 1899-12-30. Missing seconds read as :00. 12 AM becomes hour 0 and 12 PM stays 12. A named
  // month fixes the month whatever the order, so "20 MAR 04" is year 2020, March, day 4.
  const DateCase cases[] = {
      {"2020-03-04", kMdy, "2020-03-04"},
      {"2020-03-04 10:20", kDmy, "2020-03-04 10:20:00"},
      {"2020-03-04 10:20:30", kMdy, "2020-03-04 10:20:30"},
      {"2020-03-04T10:20:30", kMdy, "2020-03-04 10:20:30"},
      {"2020/03/04", kDmy, "2020-03-04"},
      {"20-03-04", kMdy, "2020-03-04"},
      {"99-12-31", kDmy, "1999-12-31"},
      {"29-01-02", kDmy, "2029-01-02"},
      {"30-01-02", kDmy, "1930-01-02"},
      {"10:20:30", kMdy, "1899-12-30 10:20:30"},
      {"4 Mar 2020", kMdy, "2020-03-04"},
      {"20 MAR 04", kMdy, "2020-03-04"},
      {"Mar 4, 2020", kDmy, "2020-03-04"},
      {"mar 4 2020 10:30PM", kDmy, "2020-03-04 22:30:00"},
      {"Mar 4 2020 12:05AM", kDmy, "2020-03-04 00:05:00"},
      {"2020-03-04 12:00:00 PM", kDmy, "2020-03-04 12:00:00"},
      {"4 September 2020", kMdy, "2020-09-04"},
      {"03/04/2020", kMdy, "2020-03-04"},
      {"03/04/2020", kDmy, "2020-04-03"},
      // The other order when the locale's gives no date.
      {"13/04/2020", kMdy, "2020-04-13"},
      {"04/13/2020", kDmy, "2020-04-13"},
      {"04.13.2020 08:00", kDmy, "2020-04-13 08:00:00"},
      {"29/02/2021", kDmy, ""},
      {"2020-02-30", kMdy, ""},
      {"13/13/2020", kMdy, ""},
      {"25:00", kMdy, ""},
      {"13:00 PM", kMdy, ""},
      {"hello", kMdy, ""},
      {"2020-03", kMdy, ""},
      {"", kMdy, ""},
      {"Foo 4 2020", kMdy, ""},
      {"0099-01-01", kMdy, ""},
      {"12345678901234/1/1", kMdy, ""},
      // Seven pieces at most make a date and a time.
      {"03/04/2020 10:20:30.25", kMdy, "2020-03-04 10:20:30"},
      {"03/04/2020 10:20:30.25 1", kMdy, ""},
  };
  // Every case uses en-US month names and its colon time separator; the order comes from each
  // case, not from the locale.
  LocaleSettings locale = *BuiltInLocale("en-US");
  for (const auto& c : cases) {
    auto date = ParseDateText(c.text, c.order, locale);
    // An empty optional maps to the empty string, so the rows that expect no date compare equal
    // only when parsing failed.
    EXPECT_EQ(date ? OleDateToIsoText(*date) : std::string(), c.iso) << c.text;
  }
}

// The German locale supplies both the short-date order (day first) and the month name "März".
TEST(DateTextTest, LocaleMonthNamesTimeSeparatorAndOrder) {
  LocaleSettings german = *BuiltInLocale("de-DE");
  EXPECT_EQ(ShortDateOrder(german), DateOrder::kDayMonthYear);
  EXPECT_EQ(ShortDateOrder(*BuiltInLocale("en-US")), DateOrder::kMonthDayYear);
  auto date = ParseDateText("4 März 2020", DateOrder::kDayMonthYear, german);
  ASSERT_TRUE(date);
  EXPECT_EQ(OleDateToIsoText(*date), "2020-03-04");
  // Changing only TimeSeparator shows that "10.20.30" is read as a time because of the locale's
  // separator, not because dots are always allowed.
  LocaleSettings dotted = german;
  dotted.TimeSeparator = ".";
  date = ParseDateText("2020-03-04 10.20.30", DateOrder::kDayMonthYear, dotted);
  ASSERT_TRUE(date);
  EXPECT_EQ(OleDateToIsoText(*date), "2020-03-04 10:20:30");
}

// Numeric dates such as date cells' texts are read by a shortcut: it gives what the general way
// gives, in every order, with every separator and time, for valid and invalid dates alike.
TEST(DateTextTest, NumericDatesReadAsTheGeneralWayReadsThem) {
  LocaleSettings colon = *BuiltInLocale("en-US");
  LocaleSettings dotted = colon;
  dotted.TimeSeparator = ".";
  // The values cover both sides of every bound: 0 and 13 for months, and 28 to 32 for day counts
  // around month ends.
  const int firsts[] = {0, 1, 2, 9, 12, 13, 28, 29, 30, 31, 32};
  // "20" checks the two-digit year window, "12345" a year that is too long, and "0099" and "9999"
  // the range ends.
  const std::string years[] = {"2020", "2021", "1899", "0099", "9999", "20", "12345"};
  // The times include malformed ones, such as "24:00", "13:00 PM", a trailing colon, a lone "AM"
  // and "P.M.", so the two readers must also agree on rejecting them.
  const std::string times[] = {
      "",          " 0:00",       " 7:05",   " 10:5",   " 23:59:59",  " 24:00",       " 10:20:30",
      " 10.20.30", " 10:20:30.5", " 10:20:", "  10:20", " 10:20 PM",  " 12:07:00 AM", " 12:00 pm",
      " 0:30 AM",  " 13:00 PM",   " 9:15PM", " AM",     " 10:20 P.M."};
  int agreed = 0;
  for (const LocaleSettings* locale : {&colon, &dotted}) {
    for (DateOrder order :
         {DateOrder::kMonthDayYear, DateOrder::kDayMonthYear, DateOrder::kYearMonthDay}) {
      for (const char* separators : {"//", "--", "..", "/-"}) {
        for (int a : firsts) {
          for (int b : firsts) {
            for (const std::string& year : years) {
              for (const std::string& time : times) {
                // Builds texts like "3/07-2020 10:20". b is zero-padded only when a is even, so
                // padded and unpadded second fields both occur. The two separator characters may
                // differ, as in "/-". That gives 11·11·7·19·4·3·2 = 386232 texts.
                const std::string text = std::to_string(a) + separators[0] +
                                         (b < 10 && a % 2 == 0 ? "0" : "") + std::to_string(b) +
                                         separators[1] + year + time;
                SCOPED_TRACE(text);
                // ParseDateText takes the quick numeric route for these texts, and
                // ParseDateTextInPieces is the general reader it must match.
                const auto quick = ParseDateText(text, order, *locale);
                const auto general = ParseDateTextInPieces(text, order, *locale);
                ASSERT_EQ(quick.has_value(), general.has_value());
                if (quick) {
                  EXPECT_EQ(*quick, *general);
                }
                // Counts only texts that both readers accepted, since agreement on failure alone
                // proves little.
                agreed += quick.has_value() ? 1 : 0;
              }
            }
          }
        }
      }
    }
  }
  EXPECT_GT(agreed, 1000);  // the texts are dates often enough for the comparison to mean much
}

TEST(DateTextTest, OleDatesAroundTheEpoch) {
  // Day zero is 1899-12-30. One day later is 1, so 1900-01-01 at noon is 2 days plus half a day,
  // giving 2.5.
  EXPECT_EQ(*CalendarToOleDate(1899, 12, 30), 0.0);
  // Before the epoch the fraction counts away from zero: 6:00 on 1899-12-29 is -1.25, not -1 +
  // 0.25. The next line reads it back the same way.
  EXPECT_EQ(*CalendarToOleDate(1899, 12, 29, 6), -1.25);
  EXPECT_EQ(*CalendarToOleDate(1900, 1, 1, 12), 2.5);
  EXPECT_EQ(OleDateToIsoText(-1.25), "1899-12-29 06:00:00");
  // Year 10000 is out of range, so no date comes back.
  EXPECT_FALSE(CalendarToOleDate(10000, 1, 1));
  // 12/31/9999 is the last day accepted, since year 10000 is refused above.
  EXPECT_EQ(*ParseDateLiteral("12/31/9999"), 2958465.0);
}

}  // namespace
}  // namespace vellutab::accessdb::sql
