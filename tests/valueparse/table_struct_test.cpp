/*
 * Checks TTableStruct, which keeps field names, field types and date formats for a table and fills
 * them from sample rows. ReadSourceSampleForFieldTypes infers a type per field from its column,
 * ReadSourceSample resolves fields set to auto detect, and ReadSourceSampleForToFile collects date
 * formats and numeric fields for file output. The database type picks the date parser through
 * DateFormatParserFor, and the date format matchers decide per field whether a format is looked
 * for.
 */
#include "valueparse/table_struct.h"

#include <gtest/gtest.h>

#include "platform/error.h"
#include "valueparse/access_date_format_parser.h"
#include "valueparse/date_format_matcher.h"
#include "valueparse/date_format_parser_factory.h"

namespace vellutab {
namespace {

using enum TFieldType;

struct TypeCase {
  const char* name;
  std::vector<std::string> column;  // the column's sample texts, top to bottom
  TFieldType us;                    // decimal point system
  TFieldType german;                // decimal comma system
};

// On de-DE 2.5 is no number, so the floats column falls back to ftString while 1,5 becomes
// ftFloat. N/A and empty cells are passed over, but a column of only those stays ftString. Up to
// 255 characters is ftString and more is ftMemo, whatever the other rows hold. 3000000000 exceeds
// 2147483647, the largest 32-bit signed integer, so ftFloat. yyyymmdd counts as a date, while
// yyyymm, yymmdd and day numbers stay integers.
const TypeCase kTypeCases[] = {
    {"integers", {"1", "2", "3"}, ftInteger, ftInteger},
    {"floats with N/A", {"1", "2.5", "N/A"}, ftFloat, ftString},
    {"decimal comma", {"1,5"}, ftString, ftFloat},
    {"last value decides the date format",
     {"2020-01-24 10:00", "2020-01-25"},
     ftDateTime,
     ftDateTime},
    {"fraction format", {"2020-01-25 10:30:00.123"}, ftTimeStamp, ftTimeStamp},
    {"yyyymmdd", {"20200125", "20200126"}, ftDateTime, ftDateTime},
    {"yyyymm is a number", {"202001", "202002"}, ftInteger, ftInteger},
    {"yymmdd is a number", {"200125"}, ftInteger, ftInteger},
    {"Excel day numbers", {"43855", "43856"}, ftInteger, ftInteger},
    {"long text first", {std::string(300, 'x'), "1"}, ftMemo, ftMemo},
    {"256 characters", {"2020-01-25", std::string(256, 'y')}, ftMemo, ftMemo},
    {"255 characters", {std::string(255, 'y')}, ftString, ftString},
    {"only empty", {"", ""}, ftString, ftString},
    {"only N/A", {"N/A", "n/a"}, ftString, ftString},
    {"beyond 32 bits", {"3000000000", "1"}, ftFloat, ftFloat},
    {"words", {"1", "abc"}, ftString, ftString},
};

TEST(TableStruct, InfersFieldTypesFromTheSample) {
  for (const char* profile : {"en-US", "de-DE"}) {
    TTableStruct table(*BuiltInLocale(profile));
    std::vector<std::string> names;
    std::size_t rows = 0;
    for (const TypeCase& c : kTypeCases) {
      names.emplace_back(c.name);
      rows = std::max(rows, c.column.size());
    }
    // Rows are as many as the longest column, and cells below a shorter column's end stay empty
    // strings.
    SampleRows sample(rows, std::vector<std::string>(names.size()));
    for (std::size_t col = 0; col < names.size(); ++col) {
      for (std::size_t r = 0; r < kTypeCases[col].column.size(); ++r) {
        sample[r][col] = kTypeCases[col].column[r];
      }
    }
    table.SetFieldNames(names);
    table.ReadSourceSampleForFieldTypes(sample);
    for (const TypeCase& c : kTypeCases) {
      SCOPED_TRACE(std::string(profile) + ": " + c.name);
      const TFieldType expected = std::string(profile) == "en-US" ? c.us : c.german;
      EXPECT_EQ(FieldTypeName(table.FieldType(c.name)), FieldTypeName(expected));
    }
  }
}

TEST(TableStruct, KeepsTypesAlreadySetWhenTheSampleIsEmpty) {
  TTableStruct table(*BuiltInLocale("en-US"));
  table.SetFieldNames({"a", "b"});
  table.SetFieldType("a", ftInteger);
  // An empty sample changes no field: a keeps the type set by hand and b the default ftString.
  table.ReadSourceSampleForFieldTypes({});
  EXPECT_EQ(table.FieldType("a"), ftInteger);
  EXPECT_EQ(table.FieldType("b"), ftString);
  // FieldTypeNames gives each field as name=type in field order.
  EXPECT_EQ(table.FieldTypeNames(), (std::vector<std::string>{"a=ftInteger", "b=ftString"}));
}

TEST(TableStruct, FailsWhenAFieldHasNoSampleColumn) {
  TTableStruct table(*BuiltInLocale("en-US"));
  // Sale Date has index 2 but the sample has only two columns, and the message names the field,
  // its index and the column count.
  table.SetFieldNames({"a", "b", "Sale Date"});
  const SampleRows sample = {{"1", "2"}};
  try {
    table.ReadSourceSampleForFieldTypes(sample);
    FAIL() << "no error";
  } catch (const Error& e) {
    EXPECT_STREQ(e.what(),
                 "TTableStruct.ReadSourceSampleForFieldTypes, FieldName: Sale Date FieldIndex: 2 "
                 ">  Source Column Count: 2 - 1");
  }
  // ReadSourceSampleForToFile refuses the same sample.
  EXPECT_THROW(table.ReadSourceSampleForToFile(sample), Error);
}

TEST(TableStruct, DetectsOnlyAutoDetectDateFormats) {
  TTableStruct table(*BuiltInLocale("en-US"));
  // The Access database type swaps in a TAccessDateFormatParser, so detected formats come back as
  // its display names.
  table.SetDatabaseType("Access");
  ASSERT_NE(dynamic_cast<TAccessDateFormatParser*>(&table.DateParser()), nullptr);
  table.SetFieldNames({"Sale Date", "Ship Date", "Stamp"});
  // Auto detect is recognised in any case; Ship Date's fixed format survives the sample.
  table.SetDateFormat("Sale Date", "auto detect");
  table.SetDateFormat("Ship Date", "yyyy-mm-dd");
  table.SetDateFormat("Stamp", "Auto Detect");
  EXPECT_TRUE(table.HasAutoDetectDateFormat());
  const SampleRows sample = {{"25/12/2020", "25/12/2020", "N/A"},
                             {"", "", "2020-01-25 10:30:00.123"}};
  // Empty and N/A cells are passed over: Sale Date's 25/12/2020 is read as dd/mm/yyyy, since 25 is
  // no month, and Stamp is decided by its second row.
  table.ReadSourceSample(sample);
  // DateFormat finds the field without regard to case.
  EXPECT_EQ(table.DateFormat("sale date"), "dd/mm/yyyy");
  EXPECT_EQ(table.DateFormat("Ship Date"), "yyyy-mm-dd");
  EXPECT_EQ(table.DateFormat("Stamp"), "yyyy-mm-dd hh:mi:ss.nnn");  // the Access display name
  EXPECT_FALSE(table.HasAutoDetectDateFormat());
}

TEST(TableStruct, AutoDetectFieldBeyondTheSampleFails) {
  TTableStruct table(*BuiltInLocale("en-US"));
  table.SetFieldNames({"a", "b", "c"});
  table.SetDateFormat("b", "yyyy-mm-dd");
  table.SetDateFormat("c", "auto detect");
  try {
    // c is an auto detect field past the two sample columns, so ReadSourceSample throws naming it.
    table.ReadSourceSample({{"1", "2"}});
    FAIL() << "no error";
  } catch (const Error& e) {
    EXPECT_STREQ(e.what(),
                 "TTableStruct.ReadSourceSample, FieldName: c FieldIndex: 2 >  Source Column "
                 "Count: 2 - 1");
  }
}

TEST(TableStruct, SamplesForFileOutput) {
  TTableStruct table(*BuiltInLocale("de-DE"));
  table.SetFieldNames({"when", "amount", "comma", "code", "day"});
  // stale is no field name, and after ReadSourceSampleForToFile only when keeps a date format.
  table.SetDateFormat("stale", "dd/mm/yyyy");
  const SampleRows sample = {{"2020-01-25", "1.5", "1,5", "abc", "200125"},
                             {"2020-01-26", "N/A", "2,5", "x", "200126"}};
  // amount counts as numeric despite N/A and day's yymmdd values as numbers; comma is left out
  // even on de-DE, and code holds words.
  table.ReadSourceSampleForToFile(sample);
  EXPECT_EQ(table.DateFormats(),
            (std::vector<std::pair<std::string, std::string>>{{"when", "yyyy-mm-dd"}}));
  // Numbers in the invariant notation only, whatever the regional settings.
  EXPECT_EQ(table.NumericFields(), (std::vector<std::string>{"amount", "day"}));
}

TEST(TableStruct, ClearEmptiesTheStructureAndResetsTheLoadType) {
  TTableStruct table(*BuiltInLocale("en-US"));
  table.SetFieldNames({"a"});
  table.SetFieldType("a", ftInteger);
  table.SetDateFormat("a", "auto detect");
  table.TableName = "T";
  table.LoadType = "Append";
  // Clear empties names, types and formats, so an unknown field reads as ftUnknown, and resets
  // LoadType to Replace.
  table.Clear();
  EXPECT_TRUE(table.FieldNames().empty());
  EXPECT_EQ(table.FieldType("a"), ftUnknown);
  EXPECT_TRUE(table.DateFormats().empty());
  EXPECT_TRUE(table.TableName.empty());
  EXPECT_EQ(table.LoadType, "Replace");
}

TEST(DateFormatParserFactory, UnknownDatabaseTypeHasNoParserClass) {
  try {
    // The missing class name follows the DbClassName pattern for the Oracle database type.
    DateFormatParserFor("Oracle", *BuiltInLocale("en-US"));
    FAIL() << "no error";
  } catch (const Error& e) {
    EXPECT_STREQ(e.what(),
                 "Can not find class type: UOracleDateFormatParser.TOracleDateFormatParser");
  }
  TTableStruct table(*BuiltInLocale("en-US"));
  // A failed SetDatabaseType leaves DatabaseType empty.
  EXPECT_THROW(table.SetDatabaseType("Oracle"), Error);
  EXPECT_TRUE(table.DatabaseType().empty());
}

TEST(DateFormatMatcher, MatchesOnlyWhereTheMatcherApplies) {
  TTableStruct table(*BuiltInLocale("en-US"));
  table.SetFieldNames({"d", "n"});
  table.SetFieldType("d", ftDateTime);
  table.SetFieldType("n", ftInteger);
  const SampleRows sample = {{"200125", "43855"}, {"200126", "201912"}};

  // The base matcher finds no format and offers no names.
  TDateFormatMatcher none;
  EXPECT_EQ(MatchDateFormat(none, "d", 0, sample), "");
  EXPECT_TRUE(none.FormatNames().empty());

  TTableDateFormatMatcher for_table(table);
  // Only fields typed as dates are matched: d, ftDateTime, gets yymmdd from 200125 and 200126,
  // while n, ftInteger, gets nothing.
  EXPECT_EQ(MatchDateFormat(for_table, "d", 0, sample), "yymmdd");
  EXPECT_EQ(MatchDateFormat(for_table, "n", 1, sample), "");
  EXPECT_EQ(for_table.FormatNames().front(), "Auto Detect");

  TFileDateFormatMatcher for_file(table);
  EXPECT_EQ(MatchDateFormat(for_file, "d", 0, sample), "yymmdd");  // a date for files
  // In n's column 201912 as yyyymm, a day number 43855 and a word all give an empty result.
  EXPECT_EQ(MatchDateFormat(for_file, "n", 1, sample), "");        // yyyymm is not
  EXPECT_EQ(MatchDateFormat(for_file, "n", 1, {{"1", "43855"}}), "");
  EXPECT_EQ(MatchDateFormat(for_file, "n", 1, {{"1", "hello"}}), "");
}

}  // namespace
}  // namespace vellutab
