// The value binder under both rule sets, side by side: what the database writer binds and what
// the SQL file writer writes for the same cell texts. The two columns differ where the paths
// have always read texts differently; a change in either is a change users see.

#include "database/sql/value_binder.h"

#include <algorithm>
#include <cstdio>

#include <gtest/gtest.h>

#include "database/db_helper.h"
#include "database/sql/sql_creator.h"
#include "platform/error.h"
#include "valueparse/table_struct.h"

namespace vellutab {
namespace {

// One field of each class; Name, Amount and Sold have a NULLIF text.
struct Table {
  Table() {
    RegisterAccessHelperClasses();
    structure.SetDatabaseType("Access");
    structure.TableName = "T";
    const std::pair<const char*, TFieldType> types[] = {
        {"Id", TFieldType::ftInteger},      {"Amount", TFieldType::ftFloat},
        {"Paid", TFieldType::ftBoolean},    {"Sold", TFieldType::ftDateTime},
        {"At", TFieldType::ftDateTime},     {"Tm", TFieldType::ftDateTime},
        {"Name", TFieldType::ftWideString}, {"Note", TFieldType::ftWideMemo}};
    std::vector<std::string> names;
    for (const auto& [name, type] : types) {
      names.emplace_back(name);
      structure.SetFieldType(name, type);
    }
    structure.SetFieldNames(names);
    structure.SetDateFormat("Sold", "dd/mm/yyyy");
    structure.SetDateFormat("At", "dd/mm/yyyy hh24:mi:ss");
    structure.SetDateFormat("Tm", "hh24:mi:ss");
    structure.NullIfs()["Name"] = "none";
    structure.NullIfs()["Amount"] = "zero";
    structure.NullIfs()["Sold"] = "never";
    creator.SetTableStruct(&structure);
    creator.Prepare();
  }

  int Index(const std::string& field) const {
    const auto& names = structure.FieldNames();
    return static_cast<int>(std::find(names.begin(), names.end(), field) - names.begin());
  }

  TTableStruct structure{*BuiltInLocale("en-US")};
  TSqlCreator creator;
};

std::string Number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.17g", value);
  return text;
}

// A parameter value as the writer sets it.
std::string Describe(const TBoundValue& value) {
  using Kind = TBoundValue::Kind;
  const std::string text(value.text);
  switch (value.kind) {
    case Kind::kNull:
      return "null";
    case Kind::kInteger:
      return "integer " + std::to_string(value.integer);
    case Kind::kReal:
      return "real " + Number(value.real);
    case Kind::kBoolean:
      return value.boolean ? "yes" : "no";
    case Kind::kDateTime:
      return "date " + Number(value.real);
    case Kind::kNumberText:
      return "number text " + text;
    case Kind::kText:
      if (value.type == TFieldType::ftWideMemo) return "long '" + text + "'";
      if (value.type == TFieldType::ftWideString) return "wide '" + text + "'";
      return "text '" + text + "'";
    case Kind::kBytes:
      return "bytes " + text;
  }
  return {};
}

// Each value with a fresh table: a field's number notation is taken from its first value.
std::string Parameter(const std::string& field, const std::string& input) {
  Table table;
  TValueBinder binder(table.creator, kParameterRules, true);
  binder.Prepare();
  try {
    return Describe(binder.Bind(table.Index(field), input));
  } catch (const Error& error) {
    return std::string("refused: ") + error.what();
  }
}

std::string Literal(const std::string& field, const std::string& input) {
  Table table;
  TValueBinder binder(table.creator, kLiteralRules);
  try {
    return TValueBinder::Literal(binder.Bind(table.Index(field), input));
  } catch (const Error& error) {
    return std::string("refused: ") + error.what();
  }
}

TEST(ValueBinder, BothPathsReadEachTextAsTheyAlwaysHave) {
  struct Case {
    const char* field;
    const char* input;
    const char* parameter;
    const char* literal;
  };
  const Case cases[] = {
      // Texts: the literal is cleaned and quoted; "null" is a null word only there in any case.
      {"Name", "Anna", "wide 'Anna'", "'Anna'"},
      {"Name", "", "wide ''", "''"},
      {"Name", "null", "null", "null"},
      {"Name", " NULL ", "wide ' NULL '", "null"},
      {"Name", "(null)", "null", "'(null)'"},
      {"Name", "NONE", "null", "null"},
      {"Name", "O'Neil", "wide 'O'Neil'", "'O''Neil'"},
      {"Name", "'&Co", "wide ''&Co'", "'&Co'"},
      {"Name", "two\r\nlines", "wide 'two\r\nlines'", "'two  lines'"},
      // Numbers.
      {"Amount", "12.5", "real 12.5", "12.5"},
      {"Amount", "(12)", "real 12", "12"},
      {"Amount", "1,234.5", "real 1234.5", "1234.5"},
      {"Amount", "--", "null", "null"},
      {"Amount", "n/a", "null", "null"},
      {"Amount", "nan", "refused: \"nan\" is not a number.", "null"},
      {"Amount", "NULL", "refused: \"NULL\" is not a number.", "null"},
      {"Amount", "(null)", "null", "refused: Not a number: (null)"},
      {"Amount", "zero", "null", "null"},
      {"Amount", "50%", "refused: \"50%\" is not a number.", "refused: Not a number: 50%"},
      {"Amount", "True", "real 1", "1"},
      {"Amount", "0 or 1=1", "refused: \"0 or 1=1\" is not a number.",
       "refused: Not a number: 0 or 1=1"},
      {"Id", "123456789", "integer 123456789", "123456789"},
      {"Id", "1234567890", "number text 1234567890", "1234567890"},
      {"Id", "12.5", "number text 12.5", "12.5"},
      {"Id", "(1,234)", "integer 1234", "1234"},
      // Yes/No: words for parameters, the number parser's text for literals.
      {"Paid", "True", "yes", "1"},
      {"Paid", "-1", "yes", "-1"},
      {"Paid", "no", "no", "0"},
      {"Paid", "\xE6\x98\xAF", "yes", "1"},
      {"Paid", "", "null", "null"},
      {"Paid", "N/A", "null", "N/A"},
      {"Paid", "maybe", "refused: \"maybe\" is not a Yes/No value.", "maybe"},
      // Dates, day first under "dd/mm/yyyy".
      {"Sold", "03/04/2020", "date 43924", "'2020-04-03'"},
      {"Sold", "25/25/2020", "refused: '25/25/2020' does not fit the date format dd/mm/yyyy",
       "refused: '25/25/2020' does not fit the date format dd/mm/yyyy"},
      {"Sold", "0000-00-00 00:00:00.0", "null", "null"},
      {"Sold", " N/A ", "text ' N/A '", "null"},
      {"Sold", "never", "null", "null"},
      {"Sold", "01/02/0050", "text '0050-02-01'", "'0050-02-01'"},
      {"Sold", "2020-01-25", "text '2020-01-25'", "'2020-01-25'"},
      {"At", "03/04/2020 10:30:45", "date 43924.438020833331", "'2020-04-03 10:30:45'"},
      {"At", "03/04/2020 00:00:00", "date 43924", "'2020-04-03 00:00:00'"},
      {"Tm", "10:30:45", "date 0.43802083333333336", "'10:30:45'"},
      // Long texts.
      {"Note",
       "Gr\xC3\xBC\xC3\x9F"
       "e \xE6\x96\x87",
       "long 'Gr\xC3\xBC\xC3\x9F"
       "e \xE6\x96\x87'",
       "'Gr\xC3\xBC\xC3\x9F"
       "e \xE6\x96\x87'"},
      {"Note", "", "text ''", "''"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.field) + " [" + c.input + "]");
    EXPECT_EQ(Parameter(c.field, c.input), c.parameter);
    EXPECT_EQ(Literal(c.field, c.input), c.literal);
  }
}

// A field's number notation is taken from its first value and kept for the run: after "1,5"
// (a decimal comma) "1.234,5" reads as 1234.5; after a plain "12" its comma is dropped as a
// thousands separator.
TEST(ValueBinder, TheFirstNumberOfAFieldFixesItsNotation) {
  Table table;
  TValueBinder parameters(table.creator, kParameterRules, true);
  parameters.Prepare();
  const int amount = table.Index("Amount");
  EXPECT_EQ(Describe(parameters.Bind(amount, "1,5")), "real 1.5");
  EXPECT_EQ(Describe(parameters.Bind(amount, "1.234,5")), "real 1234.5");
  Table other;
  TValueBinder literals(other.creator, kLiteralRules);
  EXPECT_EQ(TValueBinder::Literal(literals.Bind(amount, "12")), "12");
  EXPECT_EQ(TValueBinder::Literal(literals.Bind(amount, "1.234,5")), "1.2345");
}

}  // namespace
}  // namespace vellutab
