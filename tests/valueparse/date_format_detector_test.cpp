#include "valueparse/date_format_detector.h"

#include <atomic>
#include <thread>

#include <gtest/gtest.h>

#include "valueparse/date_format_parser.h"

namespace vellutab {
namespace {

struct DetectCase {
  const char* text;
  const char* format;
};

// Several rows list values that more than one pattern accepts: the expected name is the first
// such row, so a reordered table fails here.
constexpr DetectCase kDetectCases[] = {
    {"01/02/2020", "mm/dd/yyyy"},  // also fits dd/mm/yyyy, which comes later
    {"13/02/2020", "dd/mm/yyyy"},
    {"2020-01-02", "yyyy-mm-dd"},
    {"20200125", "yyyymmdd"},
    {"201912", "yyyymm"},
    {"43855", "Excel Date"},
    {"43855.5", "Excel DateTime"},
    {"0.75", "Excel Time"},  // also fits Excel DateTime
    {"123456", "Cannot Detect"},
    {"Hello", "Cannot Detect"},
    {"", "Cannot Detect"},
    {"2020-01-25T10:30:00z", "yyyy-mm-ddThh24:mi:ssZ"},
    {"  \"2020-01-25\"  ", "yyyy-mm-dd"},
    {"'2020-01-25'", "yyyy-mm-dd"},
    {"25 Jan 2020", "dd mon yyyy"},
    {"25 foo 2020", "dd mon yyyy"},
    {"Sat, 25 Jan 2020", "dy, dd mon yyyy"},
    {"2020/01/25 10:30:00.123", "yyyy.mm.dd hh24:mi:ss.fff"},  // "." of row 26 is any character
    {"25.01.2020", "dd.mm.yyyy"},
    {"01.25.2020", "Cannot Detect"},
    {"25-01-2020", "dd-mm-yyyy"},
    {"01-25-2020", "mm-dd-yyyy"},
    {"10:30:00", "hh24:mi:ss"},
    {"10:30:00 pm", "hh24:mi:ss AM"},
    {"2020-01-25 10:30:00", "yyyy-mm-dd hh24:mi:ss"},
    {"2020-01-25 10:30:00.12", "yyyy-mm-dd hh24:mi:ss.ff"},
    {"2020-01-25 10:30:00.123456", "yyyy-mm-dd hh24:mi:ss.ffffff"},
    {"2020-01-25 10:30:00+01:00", "yyyy-mm-dd hh24:mi:ssTZR"},
    {"2020-01-25 10:30:00 utc", "yyyy-mm-dd hh24:mi:ss UTC"},
    {"25/Jan/2020:10:30:00 +0100", "dd/mon/yyyy:hh24:mi:ss TZR"},
    {"Jan 25 2020 10:30AM", "mon dd yyyy hh:miAM"},
    {"Sat Jan 25 10:30:00 +0100 2020", "dy mon dd hh24:mi:ss TZR yyyy"},
    {"isodate(\"2020-01-25T10:30:00Z\")", "ISODate"},
    {"20-01-25 10:30", "dd-mm-yy hh24:mi"},  // year first, as its pattern reads
    {"25-01-45 10:30", "Cannot Detect"},
    {"01/25/2020 10:30:00 PM", "mm/dd/yyyy hh:mi:ss AM"},
    {"25.01.2020. 10:30:00", "dd.mm.yyyy. hh24:mi:ss"},
    {"2020:01:25 10:30:00", "yyyy:mm:dd hh24:mi:ss"},
};

TEST(DateFormatDetector, NamesTheFirstMatchingRow) {
  const TDateFormatDetector detector;
  for (const DetectCase& c : kDetectCases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(detector.Detect(c.text), c.format);
  }
}

TEST(DateFormatDetector, DequotesOneLevelAndUndoublesInnerQuotes) {
  EXPECT_EQ(DequotedText("\"a\"\"b\"", '"'), "a\"b");
  EXPECT_EQ(DequotedText("\"ab\"cd", '"'), "ab");
  EXPECT_EQ(DequotedText("ab\"", '"'), "ab\"");
  EXPECT_EQ(DequotedText("", '\''), "");
}

TEST(DateFormatDetector, DetectionWorksFromSeveralThreadsAtOnce) {
  const TDateFormatDetector detector;
  std::vector<std::thread> threads;
  std::atomic<int> wrong{0};
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 200; ++i) {
        if (detector.Detect("2020-01-25 10:30:00") != "yyyy-mm-dd hh24:mi:ss") ++wrong;
      }
    });
  }
  for (auto& thread : threads)
    thread.join();
  EXPECT_EQ(wrong, 0);
}

const SampleRows kColumnSample = {
    {"01/02/2020", "", "N/A", "x"},
    {"25/12/2020", "", "2020-01-25", "hello"},
    {"03/04/2020", "", "N/A", ""},
};

TEST(DateFormatDetector, RawColumnRuleTakesTheLastNonEmptyValue) {
  TDateFormatParser parser(*BuiltInLocale("en-US"));
  // The last value reads either way; 25/12/2020 tells that the column is written day first.
  EXPECT_EQ(parser.DetectColumnRawFormat(kColumnSample, 0), "dd/mm/yyyy");
  EXPECT_EQ(parser.DetectColumnRawFormat(kColumnSample, 1), "CANNOT DETECT");
  // N/A is not skipped by the raw rule: it is the last value and detects nothing.
  EXPECT_EQ(parser.DetectColumnRawFormat(kColumnSample, 2), "Cannot Detect");
  EXPECT_EQ(parser.DetectColumnRawFormat(kColumnSample, 3), "Cannot Detect");
  EXPECT_EQ(parser.DetectColumnRawFormat(kColumnSample, 4), "CANNOT DETECT");
  EXPECT_EQ(parser.DetectColumnRawFormat({}, 0), "CANNOT DETECT");
}

TEST(DateFormatDetector, ColumnRuleSkipsNaAndFallsBackToTheDefault) {
  TDateFormatParser parser(*BuiltInLocale("en-US"));
  EXPECT_EQ(parser.DetectColumnFormat(kColumnSample, 0), "dd/mm/yyyy");
  EXPECT_EQ(parser.DetectColumnFormat(kColumnSample, 1), "yyyy-mm-dd hh24:mi:ss");
  EXPECT_EQ(parser.DetectColumnFormat(kColumnSample, 2), "yyyy-mm-dd");
  EXPECT_EQ(parser.DetectColumnFormat(kColumnSample, 3), "yyyy-mm-dd hh24:mi:ss");
  EXPECT_EQ(parser.DetectColumnFormat(kColumnSample, 9), "yyyy-mm-dd hh24:mi:ss");
  EXPECT_EQ(parser.DetectColumnFormat({}, 0), "yyyy-mm-dd hh24:mi:ss");
}

struct OrderCase {
  const char* locale;
  std::vector<std::string> column;
  const char* raw_format;
};

// Numeric dates that read either way take the order the column shows, else the regional one.
const OrderCase kOrderCases[] = {
    {"en-GB", {"03/04/2020"}, "dd/mm/yyyy"},
    {"fr-FR", {"03/04/2020", "05/06/2021"}, "dd/mm/yyyy"},
    {"en-US", {"03/04/2020"}, "mm/dd/yyyy"},
    {"en-GB", {"12/25/2020", "03/04/2020"}, "mm/dd/yyyy"},  // the sample tells month first
    {"en-US", {"25/12/2020", "03/04/2020"}, "dd/mm/yyyy"},  // ... and day first
    {"en-US", {"25/12/2020", "12/25/2020"}, "mm/dd/yyyy"},  // both ways: the last value's order
    {"de-DE", {"03-04-2020"}, "dd-mm-yyyy"},
    {"en-GB", {"03-04-20"}, "dd-mm-yy"},
    {"en-GB", {"3/4/20"}, "dd/mm/yy"},
    {"en-GB", {"03/04/2020 10:30:00 PM"}, "dd/mm/yyyy hh:mi:ss AM"},
    {"en-US", {"13/04/2020 10:30:00 PM", "03/04/2020 10:30:00 PM"}, "dd/mm/yyyy hh:mi:ss AM"},
    {"en-GB", {"03.04.2020"}, "dd.mm.yyyy"},  // no month-first twin in the table
    {"en-GB", {"2020-03-04"}, "yyyy-mm-dd"},
    {"en-GB", {"20200304"}, "yyyymmdd"},
};

TEST(DateFormatDetector, AmbiguousDayAndMonthFollowTheColumnThenTheRegionalSettings) {
  for (const OrderCase& c : kOrderCases) {
    SCOPED_TRACE(std::string(c.locale) + " " + c.column.front());
    TDateFormatParser parser(*BuiltInLocale(c.locale));
    SampleRows sample;
    for (const std::string& text : c.column)
      sample.push_back({text, "x"});
    EXPECT_EQ(parser.DetectColumnRawFormat(sample, 0), c.raw_format);
    EXPECT_EQ(parser.DetectColumnFormat(sample, 0), c.raw_format);
  }
}

}  // namespace
}  // namespace vellutab
