/*
 * Checks free helpers around value parsing: null words and markers, field-type groups and names,
 * value and date text, elapsed-time text, date macros in file names, SQL parameter names and
 * database type names. Each test compares given inputs with expected outputs.
 */
#include "valueparse/value_utils.h"

#include <gtest/gtest.h>

namespace vellutab {
namespace {

using enum TFieldType;

TEST(ValueUtils, RecognisesNullWordsAndMarkers) {
  EXPECT_TRUE(IsNullWord("null"));
  EXPECT_TRUE(IsNullWord("(null)"));
  // IsNullWord is case sensitive: null and (null) count, NULL does not.
  EXPECT_FALSE(IsNullWord("NULL"));
  // Markers include the empty text, one or two hyphens and N/A in both cases; three hyphens, 0, NA
  // and a single space are values.
  for (const char* marker : {"", "-", "--", "N/A", "n/a"})
    EXPECT_TRUE(IsNullMarker(marker));
  for (const char* value : {"---", "0", "NA", " "})
    EXPECT_FALSE(IsNullMarker(value)) << value;
}

TEST(ValueUtils, ClassifiesFieldTypes) {
  for (const TFieldType t : {ftDate, ftTime, ftDateTime, ftTimeStamp, ftTimeStampOffset}) {
    EXPECT_TRUE(IsDateTimeType(t)) << FieldTypeName(t);
  }
  EXPECT_FALSE(IsDateTimeType(ftString));
  EXPECT_TRUE(IsBinaryLobType(ftGraphic));
  EXPECT_FALSE(IsBinaryLobType(ftMemo));
  EXPECT_TRUE(IsTextLobType(ftWideMemo));
  EXPECT_TRUE(IsLobType(ftOraBlob));
  EXPECT_TRUE(IsLobType(ftOraClob));
  EXPECT_FALSE(IsLobType(ftBytes));
  for (const TFieldType t : {ftSmallint, ftInteger, ftWord, ftFloat, ftCurrency, ftBCD, ftAutoInc,
                             ftLargeint, ftShortint}) {
    EXPECT_TRUE(IsNumericType(t)) << FieldTypeName(t);
  }
  EXPECT_FALSE(IsNumericType(ftBoolean));
  EXPECT_EQ(FieldTypeName(ftTimeStamp), "ftTimeStamp");
  // A value outside the known types prints as ftUnknown.
  EXPECT_EQ(FieldTypeName(static_cast<TFieldType>(200)), "ftUnknown");
  EXPECT_TRUE(IsSizedVarchar("nvarchar(50)"));
  EXPECT_FALSE(IsSizedVarchar("varchar"));
}

TEST(ValueUtils, FormatsFieldValuesAndDates) {
  FieldValue value;
  value.text = "abc";
  value.date_time = {2020, 1, 5, 7, 8, 9, 0};
  value.fraction = 5;
  value.offset_hours = 1;
  value.offset_minutes = 30;
  EXPECT_EQ(FieldValueText(ftDate, value), "2020-01-05");
  EXPECT_EQ(FieldValueText(ftTime, value), "07:08:09");
  EXPECT_EQ(FieldValueText(ftDateTime, value), "2020-01-05 07:08:09");
  // ftTimeStamp appends the fraction after a point, ftTimeStampOffset then the offset as hh:mm
  // after a space, and ftString uses the text.
  EXPECT_EQ(FieldValueText(ftTimeStamp, value), "2020-01-05 07:08:09.5");
  EXPECT_EQ(FieldValueText(ftTimeStampOffset, value), "2020-01-05 07:08:09.5 01:30");
  EXPECT_EQ(FieldValueText(ftString, value), "abc");

  LocaleSettings locale = *BuiltInLocale("de-DE");
  locale.TimeSeparator = ".";
  // DateTimeText joins the time parts with the locale's TimeSeparator.
  EXPECT_EQ(DateTimeText(value.date_time, locale), "2020-01-05 07.08.09");
}

TEST(ValueUtils, FormatsElapsedTimeWithRoundedSeconds) {
  // Milliseconds round to whole seconds: 3723000 is 1 h 2 min 3 s, and 3725400 rounds 5.4 s down
  // to 05.
  EXPECT_EQ(FormatElapsed(3723000), "01:02:03");
  EXPECT_EQ(FormatElapsed(3600000 + 120000 + 5400), "01:02:05");
  EXPECT_EQ(FormatElapsed(59500), "00:00:60");
  EXPECT_EQ(FormatElapsed(58500), "00:00:58");  // ties go to the even number
  EXPECT_EQ(FormatElapsed(0), "00:00:00");
  // RemainingTime projects the pace so far: 25 of 100 in 1000 ms leaves 75 at 40 ms each, 3000 ms;
  // nothing done yet gives 0.
  EXPECT_DOUBLE_EQ(RemainingTime(25, 100, 1000), 3000);
  EXPECT_DOUBLE_EQ(RemainingTime(0, 100, 1000), 0);
}

TEST(ValueUtils, ExpandsDateMacrosInAnyCase) {
  const DateTimeParts when{2020, 1, 25, 9, 5, 7, 0};
  // Each macro between # signs is replaced wherever and however often it appears, in any case; a
  // name without macros is unchanged.
  EXPECT_EQ(ExpandDateMacros("backup_#YYYY##mm#.log", when), "backup_202001.log");
  EXPECT_EQ(ExpandDateMacros("#dd#_#HH##Mi##ss#_#dd#", when), "25_090507_25");
  EXPECT_EQ(ExpandDateMacros("plain.log", when), "plain.log");
}

TEST(ValueUtils, BuildsParameterNames) {
  // Names get a p_ prefix and a _0 suffix; here the space, parentheses and $ each become _, giving
  // three underscores before the suffix.
  EXPECT_EQ(SqlParamName("Order Date (US$)"), "p_Order_Date__US___0");
  EXPECT_EQ(SqlParamName("Price/Unit"), "p_Price_0");
  // Carriage return and line feed are dropped, not replaced.
  EXPECT_EQ(SqlParamName("a\r\nb"), "p_ab_0");
  // Only letters, digits and "_" can stand in a parameter name.
  EXPECT_EQ(SqlParamName("PO Box, Bldg, Pier"), "p_PO_Box__Bldg__Pier_0");
  EXPECT_EQ(SqlParamName("a+b=c;d{e}f\tg,h'i"), "p_a_b_c_d_e_f_g_h_i_0");
  // UTF-8 letters are kept.
  EXPECT_EQ(SqlParamName("Zo\xC3\xAB"), "p_Zo\xC3\xAB_0");
  const std::string long_name = SqlParamName(std::string(40, 'x'));
  EXPECT_EQ(long_name.size(), 30u);
  // Names are cut to 30 characters: p_, 26 of the 40 x's, then _0.
  EXPECT_EQ(long_name.substr(26), "xx_0");
}

TEST(ValueUtils, NamesDatabaseTypes) {
  EXPECT_EQ(DbDisplayName("MsSql"), "SQL Server");
  EXPECT_EQ(DbDisplayName("Access"), "Access");
  EXPECT_EQ(DbTypeFromCode("Mdb"), "Access");
  EXPECT_EQ(DbTypeFromCode("PG"), "Postgres");
  EXPECT_EQ(DbTypeFromText("Microsoft SQL Server"), "MsSql");
  EXPECT_EQ(DbTypeFromText("PostgreSQL over mysql"), "Postgres");  // tested in order
  EXPECT_EQ(DbTypeFromText("Access"), "Access");
  // The U<type><kind>.T<type><kind> pattern is the one the date parser factory's error names.
  EXPECT_EQ(DbClassName("Access", "DateFormatParser"),
            "UAccessDateFormatParser.TAccessDateFormatParser");
}

}  // namespace
}  // namespace vellutab
