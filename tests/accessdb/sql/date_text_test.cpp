#include "accessdb/sql/date_text.h"

#include <gtest/gtest.h>

namespace vellutab::accessdb::sql {
namespace {

struct DateCase {
  std::string text;
  DateOrder order;
  std::string iso;  // empty: no date
};

TEST(DateTextTest, ReadsTheTextsTheWriterBinds) {
  constexpr auto kMdy = DateOrder::kMonthDayYear;
  constexpr auto kDmy = DateOrder::kDayMonthYear;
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
  LocaleSettings locale = *BuiltInLocale("en-US");
  for (const auto& c : cases) {
    auto date = ParseDateText(c.text, c.order, locale);
    EXPECT_EQ(date ? OleDateToIsoText(*date) : std::string(), c.iso) << c.text;
  }
}

TEST(DateTextTest, LocaleMonthNamesTimeSeparatorAndOrder) {
  LocaleSettings german = *BuiltInLocale("de-DE");
  EXPECT_EQ(ShortDateOrder(german), DateOrder::kDayMonthYear);
  EXPECT_EQ(ShortDateOrder(*BuiltInLocale("en-US")), DateOrder::kMonthDayYear);
  auto date = ParseDateText("4 März 2020", DateOrder::kDayMonthYear, german);
  ASSERT_TRUE(date);
  EXPECT_EQ(OleDateToIsoText(*date), "2020-03-04");
  LocaleSettings dotted = german;
  dotted.TimeSeparator = ".";
  date = ParseDateText("2020-03-04 10.20.30", DateOrder::kDayMonthYear, dotted);
  ASSERT_TRUE(date);
  EXPECT_EQ(OleDateToIsoText(*date), "2020-03-04 10:20:30");
}

TEST(DateTextTest, OleDatesAroundTheEpoch) {
  EXPECT_EQ(*CalendarToOleDate(1899, 12, 30), 0.0);
  EXPECT_EQ(*CalendarToOleDate(1899, 12, 29, 6), -1.25);
  EXPECT_EQ(*CalendarToOleDate(1900, 1, 1, 12), 2.5);
  EXPECT_EQ(OleDateToIsoText(-1.25), "1899-12-29 06:00:00");
  EXPECT_FALSE(CalendarToOleDate(10000, 1, 1));
  EXPECT_EQ(*ParseDateLiteral("12/31/9999"), 2958465.0);
}

}  // namespace
}  // namespace vellutab::accessdb::sql
