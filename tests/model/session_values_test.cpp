/*
 * Tests of the text forms used in session files. Field maps are "|"-separated entries of name,
 * type, format and null value joined by one separator character. Sheet names in quotes are doubled
 * when written so they survive the INI reader's quote stripping.
 */
#include "model/session_values.h"

#include <gtest/gtest.h>

#include "platform/error.h"

namespace vellutab {
namespace {

// An entry may have three parts, the third then being the null value, or four. The empty string
// gives no entries, and any other count raises the shared parse error.
TEST(DestFields, SeparatorRuleAndPartCounts) {
  struct Case {
    const char* value;
    std::vector<TFieldMapEntry> entries;
  };
  const Case cases[] = {
      {"Id*ftInteger**|Day*ftDateTime*dd/mm/yyyy*N/A",
       {{"Id", "ftInteger", "", ""}, {"Day", "ftDateTime", "dd/mm/yyyy", "N/A"}}},
      {"Id,ftInteger,NULL", {{"Id", "ftInteger", "", "NULL"}}},  // three parts
      {"Id#ftInteger#x#y", {{"Id", "ftInteger", "x", "y"}}},
      {"", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(ParseDestFields(c.value), c.entries);
  }
  // "," is looked for before "#", so the second entry has a single part.
  for (const char* broken : {"Id*ftInteger", "A,1,f,n|B#2#3"}) {
    SCOPED_TRACE(broken);
    try {
      ParseDestFields(broken);
      FAIL() << "no error";
    } catch (const Error& error) {
      EXPECT_STREQ(error.what(), "TTableDestOptions.LoadFromFile, Parse Fields Error.");
    }
  }
}

// Formatting always uses "*" and "|", and a part that contains either separator raises rather than
// producing text that would parse differently.
TEST(DestFields, RoundTripAndSeparatorsInsidePartsAreRefused) {
  const std::vector<TFieldMapEntry> entries = {{"Id", "ftInteger", "", ""},
                                               {"When", "ftDateTime", "yyyy-mm-dd", "-"}};
  EXPECT_EQ(FormatDestFields(entries), "Id*ftInteger**|When*ftDateTime*yyyy-mm-dd*-");
  EXPECT_EQ(ParseDestFields(FormatDestFields(entries)), entries);
  EXPECT_THROW(FormatDestFields({{"Id", "ftInteger", "", "*"}}), Error);
  EXPECT_THROW(FormatDestFields({{"A|B", "ftString", "", ""}}), Error);
}

// EncodeSheet wraps an already quoted name in one more quote on each side. After the reader strips
// one pair, DecodeSheet removes the remaining pair and turns "''" inside into "'". Unquoted names
// pass through unchanged.
TEST(SheetNames, QuotedNamesSurviveASaveAndLoadWithoutTheirQuotes) {
  struct Case {
    const char* sheet;
    const char* written;
    const char* read_back;  // after the INI reader's own quote stripping and DecodeSheet
  };
  const Case cases[] = {
      {"Sheet1", "Sheet1", "Sheet1"},
      {"'My Sheet'", "''My Sheet''", "My Sheet"},
      {"'It''s'", "''It''s''", "It's"},
      {"Data$", "Data$", "Data$"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sheet);
    EXPECT_EQ(EncodeSheet(c.sheet), c.written);
    // The INI reader strips one matching pair of enclosing quotes first.
    std::string read = c.written;
    if (read.size() >= 2 && read.front() == '\'' && read.back() == '\'') {
      read = read.substr(1, read.size() - 2);
    }
    EXPECT_EQ(DecodeSheet(read), c.read_back);
  }
  // A bare pair of quotes decodes to an empty name, and a lone leading quote with no closing one
  // is left as it is.
  EXPECT_EQ(DecodeSheet("''"), "");
  EXPECT_EQ(DecodeSheet("'unterminated"), "'unterminated");
}

}  // namespace
}  // namespace vellutab
