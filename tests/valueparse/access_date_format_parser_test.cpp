/*
 * Checks that TAccessDateFormatParser::ConvertValue, given a value and its format name, rewrites
 * the value into the text the expected column shows. It runs a table of cases under the en-US
 * locale, and a German locale whose month names and AM/PM words are translated to English. It also
 * checks TranslateFormatName, which turns a format name into its display form. Each table row runs
 * under SCOPED_TRACE with its format and text, so a failure names its row.
 */
#include "valueparse/access_date_format_parser.h"

#include <gtest/gtest.h>

namespace vellutab {
namespace {

// One row: the format name, the value as read, and the text ConvertValue must return.
struct AccessCase {
  const char* format;
  const char* text;
  const char* expected;
};

// Every special format, then the clean-up steps on formats that are not special.
constexpr AccessCase kUsCases[] = {
    {"yyyy.mm.dd", "2020.01.25", "2020-01-25"},
    {"dd.mm.yyyy", "25.01.2020", "25-01-2020"},
    {"yyyymmdd", "20200125", "2020-01-25"},
    {"yyyymm", "202001", "2020-01-01"},
    {"yymmdd", "200125", "20-01-25"},
    {"dd/mm/yy", "25/01/20", "20-01-25"},
    {"dd.mm.yy", "25.01.20", "20-01-25"},
    {"dd-mm-yy", "25-01-20", "20-01-25"},
    {"dd-mm-yy", "5-01-20", "5-01-20"},  // not eight characters: left alone
    {"yy.mm.dd", "20.01.25", "20-01-25"},
    {"yy/mm/dd", "20/01/25", "20-01-25"},
    {"dd mon yy", "25 Jan 20", "20 jan 25"},
    {"mon dd, yy", "Jan 25, 20", "20 jan 25"},
    {"yyyy-mm-ddThh24:mi:ss.fff", "2020-01-25T10:30:00.123", "2020-01-25 10:30:00"},
    {"dd.mm.yyyy hh24:mi:ss", "25.01.2020 10:30:00", "2020-01-25 10:30:00"},
    {"yyyymmdd hh24:mi:ss", "20200125 10:30:00", "2020-01-25 10:30:00"},
    {"yyyy_mm_dd_hh24:mi:ss", "2020_01_25_10:30:00", "2020-01-25 10:30:00"},
    {"yyyy_mm_dd hh24:mi:ss", "2020_01_25 10:30:00", "2020-01-25 10:30:00"},
    {"yyyy_mm_dd hh24_mi_ss", "2020_01_25 10_30_00", "2020-01-25 10:30:00"},
    {"yyyy-mm-dd-hh24.mi.ss.ffffff", "2020-01-25-10.30.45.123456", "2020-01-25 10.30.45"},
    {"yyyy-mm-dd hh24.mi.ss.ff", "2020-01-25 10.30.45.12", "2020-01-25 10.30.45"},
    {"yyyy.mm.dd hh24:mi:ss.fff", "2020.01.25 10:30:45.123", "2020-01-25 10:30:45"},
    {"yyyymmddhh24miss", "20200125103045", "2020-01-25 10:30:45"},
    {"dd.mm.yyyy.", "25.01.2020.", "2020-01-25"},
    {"dd.mm.yyyy. hh24:mi:ss", "25.01.2020. 10:30:00", "2020-01-25 10:30:00"},
    {"yyyy:mm:dd", "2020:01:25", "2020-01-25"},
    {"yyyy:mm:dd hh24:mi:ss", "2020:01:25 10:30:00", "2020-01-25 10:30:00"},
    {"yyyy:mm:dd hh24:mi:ssTZR", "2020:01:25 10:30:00+01:00", "2020-01-25 10:30:00"},
    {"dy mon dd hh24:mi:ss TZR yyyy", "Sat Jan 25 10:30:00 +0100 2020", "jan 25 2020 10:30:00"},
    {"dd/mon/yyyy:hh24:mi:ss TZR", "25/Jan/2020:10:30:00 +0100", "25/jan/2020 10:30:00 "},
    {"yyyy-mm-dd hh24:mi:ss UTC", "2020-01-25 10:30:00 UTC", "2020-01-25 10:30:00"},
    {"mm.dd.yyyy hh24.mi.ss", "01.25.2020 10.30.00", "01/25/2020 10:30:00"},
    // Not special: only the clean-up applies.
    {"yyyy-mm-dd hh24:mi:ssTZR", "2020-01-25 10:30:00+01:00", "2020-01-25 10:30:00"},
    {"dy, dd mon yyyy", "Sat, 25 Jan 2020", "25 jan 2020"},
    {"dy, dd mon yyyy hh24:mi:ss TZR", "Sat, 25 Jan 2020 10:30:00 +0100", "25 jan 2020 10:30:00"},
    {"dy mon dd yyyy hh24:mi:ss GMTTZR", "Sat Jan 25 2020 10:30:00 GMT+0100",
     "jan 25 2020 10:30:00"},
    {"yyyy-mm-ddThh24:mi:ssZ", "2020-01-25T10:30:00Z", "2020-01-25 10:30:00"},
    {"yyyy-mm-ddThh24:mi:ss.fffTZR", "2020-01-25T10:30:00.123+01:00", "2020-01-25 10:30:00"},
    {"yyyy-mm-dd hh24:mi:ss.ffffff", "2020-01-25 10:30:00.123456", "2020-01-25 10:30:00"},
    {"hh24:mi:ss:fff", "10:30:45:123", "10:30:45"},
    {"mon dd yyyy hh:mi:ss:fffAM", "Jan 25 2020 10:30:45:123PM", "jan 25 2020 10:30:45PM"},
    {"ISODate", "ISODate(\"2020-01-25T10:30:00.000Z\")", "2020-01-25 10:30:00"},
    {"dd mon yyyy", "25 OCT 2020", "25 OCT 2020"},  // the T of a month name stays
    {"dd mon yyyy", "25 Oct 2020", "25 oct 2020"},
    {"mm/dd/yyyy", "01/25/2020", "01/25/2020"},
    // Display names reach the same rewrites as table names.
    {"yyyy-mm-ddThh:mi:ss.nnn", "2020-01-25T10:30:00.123", "2020-01-25 10:30:00"},
    {"detect per record", "20200125", "2020-01-25"},
    {"detect per record", "2020-01-25T10:30:00Z", "2020-01-25 10:30:00"},
};

TEST(AccessDateFormatParser, RewritesValuesAccessCannotRead) {
  TAccessDateFormatParser parser(*BuiltInLocale("en-US"));
  for (const AccessCase& c : kUsCases) {
    SCOPED_TRACE(std::string(c.format) + " / " + c.text);
    // ConvertValue takes the value first and the format name second.
    EXPECT_EQ(parser.ConvertValue(c.text, c.format), c.expected);
  }
}

TEST(AccessDateFormatParser, TranslatesGermanMonthNamesAndAmPmWords) {
  // A copy of the German locale with its AM/PM words set to "vorm." and "nachm.", which the cases
  // below expect to become AM and PM: "10:30:00 nachm." gives "10:30:00 PM".
  LocaleSettings locale = *BuiltInLocale("de-DE");
  locale.TimeAMString = "vorm.";
  locale.TimePMString = "nachm.";
  // German month names become lower-case English: "Mär" gives "mar" and "Okt" gives "oct".
  // Day-first two-digit years are reordered as in the US table, so "25 Dez 20" gives "20 dec 25".
  // An English name still passes, lower-cased.
  const AccessCase cases[] = {
      {"dd mon yyyy", "25 Mär 2020", "25 mar 2020"},
      {"dd mon yy", "25 Dez 20", "20 dec 25"},
      {"dd-mon-yy", "01-Okt-20", "01-oct-20"},
      {"hh24:mi:ss AM", "10:30:00 nachm.", "10:30:00 PM"},
      {"mm/dd/yyyy hh:mi:ss AM", "01/25/2020 10:30:00 vorm.", "01/25/2020 10:30:00 AM"},
      {"dd mon yyyy", "25 Jan 2020", "25 jan 2020"},
  };
  TAccessDateFormatParser parser(locale);
  for (const AccessCase& c : cases) {
    SCOPED_TRACE(std::string(c.format) + " / " + c.text);
    EXPECT_EQ(parser.ConvertValue(c.text, c.format), c.expected);
  }
}

// The display name drops the 24 from hh24 and shows fractions as n, so "hh24:mi:ss.fff" becomes
// "hh:mi:ss.nnn". A format with neither passes through unchanged.
TEST(AccessDateFormatParser, ShowsHoursWithoutTwentyFourAndFractionsAsN) {
  const TAccessDateFormatParser parser(*BuiltInLocale("en-US"));
  EXPECT_EQ(parser.TranslateFormatName("yyyy-mm-dd hh24:mi:ss.fff"), "yyyy-mm-dd hh:mi:ss.nnn");
  EXPECT_EQ(parser.TranslateFormatName("dd/mm/yyyy"), "dd/mm/yyyy");
}

}  // namespace
}  // namespace vellutab
