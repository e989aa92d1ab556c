// The SQL window's rules that need no window: substitution variables, the texts a run shows and
// what "Copy" of the result grid puts on the clipboard.

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/locale_settings.h"
#include "ui/logic/defined_values_parser.h"
#include "ui/logic/grid_copy_text.h"
#include "ui/logic/sql_texts.h"

namespace vellutab {
namespace {

TEST(DefinedValuesParser, ReplacesDefinedVariablesAndLeavesTheRest) {
  struct Case {
    const char* text;
    const char* expected;
  };
  const Case cases[] = {
      // A definition inside a comment line, as scripts write it.
      {"-- DEFINE t=Orders\nselect * from &&t", "-- DEFINE t=Orders\nselect * from Orders"},
      // One blank on either side of "=" is removed.
      {"-- DEFINE t = Orders\nselect * from &&t", "-- DEFINE t = Orders\nselect * from Orders"},
      // Several definitions on a line; quotes group blanks and are removed.
      {"--DEFINE a=1 b=\"x y\"\nselect &&a, '&&b' from T",
       "--DEFINE a=1 b=\"x y\"\nselect 1, 'x y' from T"},
      // Names ignore letter case; undefined ones stay; a blank ends an unquoted value.
      {"-- DEFINE Tab=\"[Order Details]\"\nselect * from &&TAB where &&other",
       "-- DEFINE Tab=\"[Order Details]\"\nselect * from [Order Details] where &&other"},
      {"-- DEFINE Tab=[Order Details]\nselect * from &&Tab",
       "-- DEFINE Tab=[Order Details]\nselect * from [Order"},
      // "define" in lower case defines nothing.
      {"-- define t=Orders\nselect * from &&t", "-- define t=Orders\nselect * from &&t"},
      // Without definitions the text stays as it is.
      {"select 'a&&b' from T", "select 'a&&b' from T"},
      // CR LF line ends and a value with quotes.
      {"-- DEFINE n='O''Brien'\r\nselect * from T where c=&&n",
       "-- DEFINE n='O''Brien'\r\nselect * from T where c='O''Brien'"},
  };
  for (const Case& c : cases) {
    TDefinedValuesParser parser;
    EXPECT_EQ(parser.Substitute(c.text), c.expected) << c.text;
  }
}

TEST(DefinedValuesParser, SplitsDefinitionsLikeACommandLine) {
  EXPECT_EQ(SplitCommandLineWords("DEFINE  a=1 \"b=two words\" c=\"\""),
            (std::vector<std::string>{"DEFINE", "a=1", "b=two words", "c="}));
  TDefinedValuesParser parser;
  parser.Substitute("/* DEFINE x =5 */");
  std::string value;
  ASSERT_TRUE(parser.Lookup("X", value));
  EXPECT_EQ(value, "5");
  EXPECT_FALSE(parser.Lookup("DEFINE", value));
}

TEST(SqlTexts, RunTextsUseTheLocaleDecimalSeparator) {
  const LocaleSettings us = *BuiltInLocale("en-US");
  const LocaleSettings de = *BuiltInLocale("de-DE");
  EXPECT_EQ(SecondsText(1500, us), "1.5");
  EXPECT_EQ(SecondsText(1500, de), "1,5");
  EXPECT_EQ(SecondsText(2000, us), "2");
  EXPECT_EQ(SecondsText(15, de), "0,015");
  EXPECT_EQ(QueryStatusText(3, 250, us), "3 record(s)  0.25 second(s)");
  EXPECT_EQ(QueryStatusText(std::nullopt, 250, de), "0,25 second(s)");
  EXPECT_EQ(ScriptInfoText(1200, 3125, de), "1200 Affected\n3,125 seconds. ");
  EXPECT_EQ(AffectedProgressText(2000), "Executing... 2000 Affected");
  EXPECT_EQ(MacroPromptText("id"), "Enter value for \"id\"");
  EXPECT_EQ(DropTableQuestion("Order Details"), "Drop table Order Details?");
  EXPECT_EQ(SqlFileSavedText("/tmp/a b.sql"), "Sql File \"/tmp/a b.sql\" Saved");
}

TEST(GridCopyText, CopiesBySelectionKind) {
  const std::vector<std::vector<std::string>> rows = {{"1", "Anna"}, {"2", ""}, {"3", "C\td"}};
  TGridCopySource source{
      {"Id", "Name"}, rows.size(), [&rows](std::size_t r, std::size_t c) { return rows[r][c]; }};
  struct Case {
    TDBGridSelectOptions selection;
    std::size_t current;
    std::optional<std::string> expected;
  };
  const Case cases[] = {
      {{TGridSelectKind::Column, 1, -1}, 0, "Name\r\nAnna\r\n\r\nC\td\r\n"},
      {{TGridSelectKind::Row, -1, 1}, 1, "2\t"},
      {{TGridSelectKind::Cell, 1, 0}, 0, "Anna"},
      {{TGridSelectKind::Cell, 0, 2}, 2, "3"},
      {{TGridSelectKind::All, -1, -1}, 1, "Id\tName\r\n1\tAnna\r\n2\t\r\n3\tC\td\r\n"},
      {{TGridSelectKind::None, -1, -1}, 0, std::nullopt},
      {{TGridSelectKind::Column, 5, -1}, 0, std::nullopt},
      {{TGridSelectKind::Cell, -1, 0}, 0, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GridCopyText(c.selection, source, c.current), c.expected)
        << static_cast<int>(c.selection.Kind) << " column " << c.selection.Column;
  }
  // Without records nothing is copied, whatever is selected.
  source.RecordCount = 0;
  EXPECT_EQ(GridCopyText({TGridSelectKind::All, -1, -1}, source, 0), std::nullopt);
}

}  // namespace
}  // namespace vellutab
