// Cut and damaged statements: every prefix of a set of statements, and each with one character
// replaced by a character that means something to the lexer, must give either a result or the
// catalogue's error, never a crash or another kind of exception.

#include <gtest/gtest.h>

#include "accessdb/sample_files.h"
#include "accessdb/sql/connection.h"
#include "accessdb/sql/ddl.h"
#include "accessdb/sql/dialect.h"
#include "accessdb/sql/script.h"
#include "accessdb/storage/new_database.h"
#include "platform/error.h"

namespace vellutab::accessdb::sql {
namespace {

// The statements cover :p parameters, CR LF line ends, bracketed names, #date# literals, a LIKE
// pattern, DDL with a constraint, both comment styles, and two statements split by a semicolon.
const char* const kStatements[] = {
    "insert into [T] ([a],[b]) \r\n  values (:p_a_0,:p_b_0) ",
    "update [T] set [a]=:p_a_0 \r\nwhere [b]=:p_b_0 ",
    "select top 2 a & 'x' & b, Format(c, 'yyyy-mm-dd') from [T] where c > #1/2/2003# order by a",
    "select count(1) from [T] where a like 'a*[!b]#' and b in (1, 2) and c between 1 and 2",
    "create table [U] (\r\n[x] Text(10) not null ,\r\n[y] decimal(5,2),\r\nCONSTRAINT pk_U PRIMARY "
    "KEY([x])\r\n)",
    "create unique index ix on [T] ([a] desc, [b])",
    "delete from [T] where Mid(a, 2, 1) = \"q\" -- comment\n",
    "select IIf(IsNull(a), Nz(b, 0), Left(a, 1)) /* c */ from [T]",
    "drop index ix on [T]; drop table [U]",
};

// An Error is the accepted failure. Its handler comes first, so an Error is accepted even where it
// is also a std::exception. Any other std::exception is recorded as a failure that names the text.
template <typename Run>
void ExpectOnlyOurErrors(const std::string& text, Run run) {
  try {
    run(text);
  } catch (const Error&) {
  } catch (const std::exception& e) {
    ADD_FAILURE() << "\"" << text << "\": " << e.what();
  }
}

// A statement n characters long yields n + 1 prefixes, from empty to whole, plus 11 n damaged
// copies. A 10-character statement therefore gives 11 + 110 = 121 variants.
std::vector<std::string> Variants() {
  std::vector<std::string> variants;
  for (std::string statement : kStatements) {
    for (std::size_t cut = 0; cut <= statement.size(); ++cut) {
      variants.push_back(statement.substr(0, cut));
    }
    for (std::size_t at = 0; at < statement.size(); ++at) {
      // The '\0' goes into a std::string that keeps its length, so the front end sees a NUL in
      // mid-text rather than an early end.
      for (char c : {'\'', '"', '[', ']', '#', ':', '(', ')', ';', '&', '\0'}) {
        std::string damaged = statement;
        damaged[at] = c;
        variants.push_back(damaged);
      }
    }
  }
  return variants;
}

TEST(RobustnessTest, FrontEndGivesResultsOrCatalogueErrors) {
  for (const std::string& variant : Variants()) {
    ExpectOnlyOurErrors(variant, [](const std::string& text) { TranslateToSqlite(text); });
    ExpectOnlyOurErrors(variant, [](const std::string& text) {
      if (IsDdl(text)) ParseDdl(text);
    });
    ExpectOnlyOurErrors(variant, [](const std::string& text) { SplitScript(text); });
  }
}

TEST(RobustnessTest, ConnectionGivesResultsOrCatalogueErrors) {
  testing::TempFolder folder;
  std::string path = folder.Path() + "/robust.mdb";
  CreateDatabaseFile(path, {});
  ConnectionOptions options;
  options.locale = *BuiltInLocale("en-US");
  auto connection = Connection::Open(path, options);
  connection->Execute("create table [T] (a Text(20), b Long, c DateTime)");
  connection->Execute("insert into T values ('abc', 1, #2003-01-02#)");
  // One transaction spans every variant, so whatever the damaged statements manage to change is
  // undone at the end.
  connection->BeginTransaction();
  for (const std::string& variant : Variants()) {
    ExpectOnlyOurErrors(variant, [&](const std::string& text) {
      std::unique_ptr<Statement> statement = connection->Prepare(text);
      for (const std::string& name : statement->ParameterNames()) {
        if (!name.empty()) statement->Bind(name, Value{});
      }
      // Rows are read to the end so that errors raised while stepping also fall inside the check.
      if (statement->ReturnsRows()) {
        statement->Open();
        while (statement->Next()) {
        }
      } else {
        statement->Execute();
      }
    });
  }
  connection->Rollback();
  // The row inserted before the transaction is still the only row, so the rollback undid every
  // variant.
  EXPECT_EQ(connection->Query("select count(*) from T").rows[0][0].integer, 1);
}

}  // namespace
}  // namespace vellutab::accessdb::sql
