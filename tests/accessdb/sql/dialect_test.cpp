/*
 * Checks TranslateToSqlite, which rewrites Access SQL into SQLite SQL and collects the named
 * parameters it replaced. Each case compares the rewritten text exactly, spacing included, along
 * with the parameter list in order of first use. Refused input throws Error, whose text starts
 * with "VellutabDB: " and names the position and token.
 */
#include "accessdb/sql/dialect.h"

#include <gtest/gtest.h>

#include "accessdb/sql/lexer.h"
#include "platform/error.h"

namespace vellutab::accessdb::sql {
namespace {

// One row: the Access text, the exact SQLite text expected, and the parameter names in the order
// their ?N numbers were given.
struct DialectCase {
  std::string access;
  std::string sqlite;
  std::vector<std::string> parameters;
};

TEST(DialectTest, TranslatesAccessSqlToSqlite) {
  // Parameter names match regardless of case: :P_A_0 reuses ?1 and is listed once, under its first
  // spelling. Bare ? marks are numbered in turn with empty names. Date literals become day
  // numbers: #2020-03-04# is 43894.0 and #01/02/1899# is 362 days before day zero. The time
  // 10:20:30 adds 37230/86400 ≈ 0.430903 of a day. & becomes || with each operand wrapped in
  // ifnull(x, ''). Its precedence sits below arithmetic and above "=", so "1 + 2 * 3" stays one
  // operand. TOP n is removed and LIMIT n goes at the end of that SELECT, before a closing
  // bracket, ";" or a trailing comment. Left and Right are renamed only when a "(" follows, even
  // after a space, so "left join" is untouched. True and False become -1 and 0 outside brackets
  // and strings.
  const DialectCase cases[] = {
      {"select * from [Order Details] where [a b]=1",
       "select * from [Order Details] where [a b]=1",
       {}},
      {"insert into [T] ([a],[b]) \r\n  values (:p_a_0,:p_b_0) ",
       "insert into [T] ([a],[b]) \r\n  values (?1,?2) ",
       {"p_a_0", "p_b_0"}},
      {"update [T] set [a]=:p_a_0 \r\nwhere [k]=:P_A_0 ",
       "update [T] set [a]=?1 \r\nwhere [k]=?1 ",
       {"p_a_0"}},
      // Colons inside strings, names, date literals and comments are no parameters.
      {"select ':x', [a:b] from t where d = #1/2/2003 10:20:30# -- :y\n and c=:z",
       "select ':x', [a:b] from t where d = 37623.430902777778 -- :y\n and c=?1",
       {"z"}},
      {"select #2020-03-04#", "select 43894.0", {}},
      {"select #01/02/1899#", "select -362.0", {}},
      {"select a & \"it's\" & b from t",
       "select ifnull(a, '') || ifnull('it''s', '') || ifnull(b, '') from t",
       {}},
      {"select t.[a b] & (x + 1) & Mid(c, 2) from t",
       "select ifnull(t.[a b], '') || ifnull((x + 1), '') || ifnull(Mid(c, 2), '') from t",
       {}},
      {"select (a & b) & Left(c, 1)",
       "select ifnull((ifnull(a, '') || ifnull(b, '')), '') || ifnull(access_left(c, 1), '')",
       {}},
      {"select 'a' & 1 + 2 * 3 & b mod 2 = 'x'",
       "select ifnull('a', '') || ifnull(1 + 2 * 3, '') || ifnull(b % 2, '') = 'x'",
       {}},
      {"select case when a then 1 end & :p",
       "select case when a then 1 end || ifnull(?1, '')",
       {"p"}},
      {"select * from t where x = True or y = false", "select * from t where x = -1 or y = 0", {}},
      {"select 7 mod 3", "select 7 % 3", {}},
      {"select top 5 * from t order by a", "select  * from t order by a LIMIT 5", {}},
      {"select distinct top 2 a from t;", "select distinct  a from t LIMIT 2;", {}},
      {"select * from (select top 3 a from t) where a > 1",
       "select * from (select  a from t LIMIT 3) where a > 1",
       {}},
      {"select top 1 a from t -- last", "select  a from t LIMIT 1 -- last", {}},
      {"select distinctrow a from t", "select  a from t", {}},
      {"select Left(a, 2), RIGHT (a, 1) from t left join u on 1",
       "select access_left(a, 2), access_right (a, 1) from t left join u on 1",
       {}},
      {"select * from t where a like 'x*?'", "select * from t where a like 'x*?'", {}},
      {"select ? , ?", "select ?1 , ?2", {"", ""}},
      {"select [True], 'False' from t", "select [True], 'False' from t", {}},
  };
  // Comparing the parameter vector as a whole also checks that no names are added for colons
  // inside literals or comments.
  for (const auto& c : cases) {
    TranslatedSql out = TranslateToSqlite(c.access);
    EXPECT_EQ(out.sql, c.sqlite) << c.access;
    EXPECT_EQ(out.parameters, c.parameters) << c.access;
  }
}

TEST(DialectTest, RefusesWhatItCannotTranslate) {
  // The position is 1-based: "select " is seven characters, so the token after it is at 8.
  const std::pair<std::string, std::string> cases[] = {
      {"select #2020-13-45#",
       "Syntax error at position 8 near \"#2020-13-45#\": not a valid date."},
      {"select 'abc", "Syntax error at position 8 near \"'abc\": A string is not closed."},
      {"select [abc", "Syntax error at position 8 near \"[abc\": A bracketed name is not closed."},
      {"select #1/1/2000", "A date literal is not closed."},
      {"select top x * from t", "TOP needs a whole number."},
      {"select top 5 percent * from t", "TOP ... PERCENT is not supported."},
      {"select a from t where b = $", "unexpected character."},
      {"select /* open", "A comment is not closed."},
  };
  for (const auto& [sql, message] : cases) {
    try {
      TranslateToSqlite(sql);
      ADD_FAILURE() << sql;
    } catch (const Error& e) {
      EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << e.what();
      // rfind(prefix, 0) == 0 holds only when the message starts with the prefix.
      EXPECT_EQ(std::string(e.what()).rfind("VellutabDB: ", 0), 0u) << e.what();
    }
  }
}

}  // namespace
}  // namespace vellutab::accessdb::sql
