// A writer stops short of the file size limit of Access files: the row that would take the file
// past it is refused, and the file keeps every committed row and opens cleanly. The limit is
// lowered to 1 MB so that a few thousand rows reach it.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "accessdb/storage/database.h"
#include "accessdb/storage/new_database.h"
#include "accessdb/tools/index_check.h"
#include "accessdb/tools/read_check.h"
#include "platform/error.h"
#include "support/temp_dir.h"

namespace vellutab::accessdb {
namespace {

constexpr std::uint64_t kLimit = std::uint64_t{1} << 20;
constexpr int kCommitEvery = 100;
constexpr int kMostRows = 100000;  // far beyond what 1 MB holds: a loop that never stops fails

std::vector<Value> RowValues(int id) {
  Value number;
  number.kind = ValueKind::kInteger;
  number.integer = id;
  Value note;
  note.kind = ValueKind::kText;
  note.bytes =
      "row " + std::to_string(id) + " " + std::string(150, static_cast<char>('a' + id % 26));
  return {number, note};
}

std::size_t RowCount(Database& database) {
  std::unique_ptr<Table> table = database.OpenTable("Rows");
  std::size_t rows = 0;
  for (TableCursor cursor = table->Scan(); cursor.Next();)
    ++rows;
  return rows;
}

class SizeLimit : public ::testing::TestWithParam<const char*> {};

TEST_P(SizeLimit, RefusesTheRowThatWouldPassItAndKeepsEveryCommittedRow) {
  testing::TempDir dir;
  const std::string path = dir.File(GetParam());
  CreateDatabaseFile(path, {FormatForPath(path), ""});
  OpenOptions options;
  options.max_file_size = kLimit;

  int inserted = 0;
  {
    auto database = Database::OpenForWriting(path, options);
    database->CreateTable({"Rows",
                           {{"Id", ColumnType::kLong}, {"Note", ColumnType::kText, 200}},
                           {{"PrimaryKey", {"Id"}, {}, true, true}}});
    database->Commit();
    std::string refusal;
    while (refusal.empty() && inserted < kMostRows) {
      try {
        database->InsertRow("Rows", RowValues(inserted));
        ++inserted;
        if (inserted % kCommitEvery == 0) database->Commit();
      } catch (const Error& error) {
        refusal = error.what();
      }
    }
    EXPECT_EQ(refusal, "The database file \"" + path +
                           "\" would exceed the 1 MB size limit of Access files.");
    ASSERT_GT(inserted, kCommitEvery);

    // The refused row left the transaction as it was: the rows before it still commit, and the
    // next row is refused the same way.
    database->Commit();
    EXPECT_THROW(database->InsertRow("Rows", RowValues(inserted)), Error);
  }  // closed without committing the refused row's successors: there are none to keep

  EXPECT_LE(std::filesystem::file_size(path), kLimit);
  auto reopened = Database::Open(path);
  EXPECT_NO_THROW(ReadEverything(*reopened));
  EXPECT_TRUE(CheckIndexes(*reopened).empty());
  EXPECT_EQ(RowCount(*reopened), static_cast<std::size_t>(inserted));
}

INSTANTIATE_TEST_SUITE_P(Formats, SizeLimit, ::testing::Values("limit.mdb", "limit.accdb"),
                         [](const ::testing::TestParamInfo<const char*>& param_info) {
                           return std::string(param_info.param).substr(6);
                         });

}  // namespace
}  // namespace vellutab::accessdb
