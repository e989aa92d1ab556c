#include "valueparse/date_time_parts.h"

#include <gtest/gtest.h>

#include "platform/error.h"

namespace vellutab {
namespace {

struct SerialCase {
  double serial;
  DateTimeParts parts;
};

// Day numbers count from 1899-12-30 without the spreadsheet's made-up 1900-02-29, so day 60 is
// the 28th of February and day 61 the 1st of March.
const SerialCase kSerialCases[] = {
    {0, {1899, 12, 30, 0, 0, 0, 0}},
    {1, {1899, 12, 31, 0, 0, 0, 0}},
    {60, {1900, 2, 28, 0, 0, 0, 0}},
    {61, {1900, 3, 1, 0, 0, 0, 0}},
    {43855.75, {2020, 1, 25, 18, 0, 0, 0}},
    {-1.25, {1899, 12, 29, 6, 0, 0, 0}},
    {2958465, {9999, 12, 31, 0, 0, 0, 0}},
    {-693593, {1, 1, 1, 0, 0, 0, 0}},
    {2.0 / 86400000.0, {1899, 12, 30, 0, 0, 0, 2}},
};

TEST(DateTimeParts, ConvertsDayNumbersBothWays) {
  for (const SerialCase& c : kSerialCases) {
    SCOPED_TRACE(c.serial);
    const auto parts = SerialToDateTime(c.serial);
    ASSERT_TRUE(parts);
    EXPECT_EQ(*parts, c.parts);
    EXPECT_NEAR(DateTimeToSerial(c.parts), c.serial, 1e-7);
  }
  // A time that rounds up to midnight moves to the next day.
  EXPECT_EQ(*SerialToDateTime(0.9999999999), (DateTimeParts{1899, 12, 31, 0, 0, 0, 0}));
  EXPECT_FALSE(SerialToDateTime(2958466));
  EXPECT_FALSE(SerialToDateTime(-693594));
}

TEST(DateTimeParts, RejectsImpossibleComponents) {
  EXPECT_TRUE(IsValidDateTime({2020, 2, 29, 23, 59, 59, 999}));
  EXPECT_TRUE(IsValidDateTime({2000, 2, 29, 0, 0, 0, 0}));
  for (const DateTimeParts& p :
       {DateTimeParts{1900, 2, 29, 0, 0, 0, 0}, DateTimeParts{2020, 13, 1, 0, 0, 0, 0},
        DateTimeParts{2020, 4, 31, 0, 0, 0, 0}, DateTimeParts{0, 1, 1, 0, 0, 0, 0},
        DateTimeParts{2020, 1, 1, 24, 0, 0, 0}, DateTimeParts{2020, 1, 1, 0, 60, 0, 0}}) {
    EXPECT_FALSE(IsValidDateTime(p)) << p.year << "-" << p.month << "-" << p.day;
  }
  EXPECT_THROW(EncodeDateTime({2020, 2, 30, 0, 0, 0, 0}), Error);
}

}  // namespace
}  // namespace vellutab
