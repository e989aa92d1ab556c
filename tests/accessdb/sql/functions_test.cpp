/*
 * Checks the Access built-in functions, operators and LIKE as they are registered on SQLite. An
 * Evaluator opens an in-memory database, registers the functions for one locale, and turns each
 * Access expression into a one-column select through TranslateToSqlite. The table tests compare
 * that column's text with Access's results under en-US and de-DE, and AccessLike is also tested
 * directly.
 */
#include "accessdb/sql/functions.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "accessdb/sql/access_like.h"
#include "accessdb/sql/dialect.h"

namespace vellutab::accessdb::sql {
namespace {

// Evaluates Access expressions on a bare SQLite handle with the functions registered.
class Evaluator {
 public:
  // BuiltInLocale's result is dereferenced, so the name must be one it knows. locale_ is set in
  // the initializer list, before the body opens the database and registers the functions with it.
  explicit Evaluator(const char* locale) : locale_(*BuiltInLocale(locale)) {
    sqlite3_open(":memory:", &db_);
    RegisterAccessFunctions(db_, locale_);
  }
  ~Evaluator() { sqlite3_close(db_); }

  // The expression's value as text; "NULL" for null, "error: ..." for an error.
  std::string operator()(const std::string& expression) {
    // The expression becomes the select's only column, so it is translated as it would be in a
    // query. Only the first row's first column is read.
    std::string sql = TranslateToSqlite("select " + expression).sql;
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
      return std::string("error: ") + sqlite3_errmsg(db_);
    }
    std::string out;
    // Numbers come back through SQLite's own text conversion, so a real keeps a fractional part:
    // Val(' 12 3abc') gives 123.0. A step that yields no row reports the function's error through
    // sqlite3_errmsg.
    if (sqlite3_step(statement) == SQLITE_ROW) {
      const unsigned char* text = sqlite3_column_text(statement, 0);
      out = text ? reinterpret_cast<const char*>(text) : "NULL";
    } else {
      out = std::string("error: ") + sqlite3_errmsg(db_);
    }
    sqlite3_finalize(statement);
    return out;
  }

 private:
  LocaleSettings locale_;
  sqlite3* db_ = nullptr;
};

TEST(FunctionsTest, AccessFunctionsGiveAccessResults) {
  // Access true shows as -1 and false as 0. In CLng(2.5) & CLng(3.5) & CLng('-7'), the expected
  // 24-7 is 2, 4 and -7 joined, so halves round to the even integer. Null & 'a' & Null & 1 giving
  // a1 shows that & treats Null as empty, while Len(Null) stays null.
  const std::pair<std::string, std::string> cases[] = {
      {"IIf(1 > 2, 'a', 'b')", "b"},
      {"IIf(Null, 'a', 'b')", "b"},
      {"iif('True', 1, 2)", "1"},
      {"Nz(Null, 'x')", "x"},
      {"Nz(Null)", ""},
      {"Nz(5, 'x')", "5"},
      {"Null & 'a' & Null & 1", "a1"},
      {"'a' & 1 + 2 & 'b'", "a3b"},
      {"Len('Zürich')", "6"},
      {"Len(Null)", "NULL"},
      {"Left('Zürich', 2)", "Zü"},
      {"Right('Zürich', 3)", "ich"},
      {"Right('ab', 5)", "ab"},
      {"Mid('Zürich', 2, 3)", "üri"},
      {"Mid('abc', 2)", "bc"},
      {"Mid('abc', 0)", "error: VellutabDB: Mid: invalid length or position."},
      {"UCase('abc') & LCase('DEF')", "ABCdef"},
      {"Trim('  a  ') & '|' & LTrim('  a') & RTrim('a  ') & '|'", "a|aa|"},
      {"InStr('banana', 'na')", "3"},
      {"InStr(4, 'banana', 'na')", "5"},
      {"InStr('banana', 'x')", "0"},
      {"Val(' 12 3abc')", "123.0"},
      {"Year(#2020-03-04 10:20:30#) & '-' & Month(#2020-03-04#) & '-' & Day(#2020-03-04#)",
       "2020-3-4"},
      {"Hour(#10:20:30#) & Minute(#10:20:30#) & Second(#10:20:30#)", "102030"},
      {"Year('2021-12-31')", "2021"},
      {"Year('soon')", "error: VellutabDB: Year: \"soon\" is not a date."},
      {"Weekday(#2020-03-04#)", "4"},
      {"DateSerial(2020, 14, 1) = #2021-02-01#", "1"},
      {"CLng(2.5) & CLng(3.5) & CLng('-7')", "24-7"},
      {"CLng(3000000000)", "error: VellutabDB: CLng: overflow."},
      {"CInt('12.4')", "12"},
      {"CDbl('1.5') * 2", "3.0"},
      {"CStr(1.5) & CStr(7)", "1.57"},
      {"CBool('yes')", "-1"},
      {"Int(-2.5) & Fix(-2.5)", "-3.0-2.0"},
      {"Format(#2020-03-04 14:05:09#, 'yyyy-mm-dd hh:nn:ss')", "2020-03-04 14:05:09"},
      {"Format(#2020-03-04 14:05:09#, 'dd/mm/yy h:mm AM/PM')", "04/03/20 2:05 PM"},
      {"Format(#2020-03-04#, 'dddd d mmmm yyyy')", "Wednesday 4 March 2020"},
      {"Format(#2020-03-04#, 'ddd mmm q')", "Wed Mar 1"},
      {"Format(#2020-03-04 14:05:09#, 'General Date')", "3/4/2020 2:05:09 PM"},
      {"Format(#2020-03-04#, 'Short Date')", "3/4/2020"},
      {"Format(#2020-03-04 14:05:09#, 'Short Time')", "14:05"},
      {"Format(1234.5, '#,##0.00')", "1,234.50"},
      {"Format(-1234.5, '0.0')", "-1234.5"},
      {"Format(0.256, '0%')", "26%"},
      {"Format(0.256, 'Percent')", "25.60%"},
      {"Format(12345.678, 'Standard')", "12,345.68"},
      {"Format(5, '000')", "005"},
      {"Format(1.5, '#.##')", "1.5"},
      {"Format(-3, '0;(0)')", "(3)"},
      {"Format(0, '0;(0);\"zero\"')", "zero"},
      {"Format(1234.5, 'Scientific')", "1.23E+03"},
      {"Format(2.5)", "2.5"},
      {"Format('12.5', '0.00')", "12.50"},
      {"Format('abc', '0.00')", "abc"},
      {"Format(0, 'Yes/No') & Format(1, 'True/False')", "NoTrue"},
      {"'abc' like 'A*'", "-1"},
      {"'abc' like 'a?d'", "0"},
      {"'a[' like 'a['", "error: VellutabDB: Invalid pattern string in LIKE: \"a[\"."},
  };
  // One evaluator, and so one en-US registration, serves every case. Streaming the expression
  // names the failing case.
  Evaluator evaluate("en-US");
  for (const auto& [expression, expected] : cases) {
    EXPECT_EQ(evaluate(expression), expected) << expression;
  }
}

// Under de-DE the comma is the decimal separator in formatted and converted text. CDbl('2,5') * 2
// still prints 5.0, because SQLite renders the number. Month('03.04.2020') giving 4 shows that the
// day comes first.
TEST(FunctionsTest, LocaleShapesNumbersAndDates) {
  Evaluator evaluate("de-DE");
  EXPECT_EQ(evaluate("Format(1234.5, '#,##0.00')"), "1.234,50");
  EXPECT_EQ(evaluate("CStr(1.5)"), "1,5");
  EXPECT_EQ(evaluate("CDbl('2,5') * 2"), "5.0");
  EXPECT_EQ(evaluate("Format(#2020-03-04#, 'Short Date')"), "04.03.2020");
  EXPECT_EQ(evaluate("Month('03.04.2020')"), "4");
}

// Matching ignores case, so a* matches ABC and ü matches Ü. # needs a digit, [!...] negates a
// range, and [*] is a literal star. % and _ are plain characters.
TEST(FunctionsTest, AccessLikeWildcards) {
  const std::tuple<std::string, std::string, bool> cases[] = {
      {"a*", "ABC", true},     {"*c", "abc", true},      {"a?c", "abc", true},
      {"a?c", "ac", false},    {"#x", "5x", true},       {"#x", "ax", false},
      {"[a-c]z", "bz", true},  {"[!a-c]z", "bz", false}, {"[!a-c]z", "dz", true},
      {"a[*]", "a*", true},    {"a[*]", "ab", false},    {"100%", "100%", true},
      {"100%", "1000", false}, {"*ü*", "zÜrich", true},  {"", "", true},
      {"*", "", true},         {"a_b", "axb", false},    {"[]a", "a", false},
      {"***a", "bbba", true},  {"a*b*c", "aXbYc", true}, {"a*b*c", "aXcYb", false},
  };
  for (const auto& [pattern, value, expected] : cases) {
    EXPECT_EQ(AccessLike(pattern, value), std::optional<bool>(expected)) << pattern << " " << value;
  }
  // An unclosed bracket gives no result at all. EXPECT_FALSE passes only for an empty optional,
  // since an optional holding false still converts to true.
  EXPECT_FALSE(AccessLike("[ab", "a"));
}

}  // namespace
}  // namespace vellutab::accessdb::sql
