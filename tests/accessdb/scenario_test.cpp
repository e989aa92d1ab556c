// The scenario databases (new files, every column type, long values at each size threshold,
// many rows with updates and deletes, a multi-page definition, a dropped table) must read back
// as written through our reader, Debian's mdbtools and mdb-reader.

#include "accessdb/tools/scenario.h"

#include <memory>

#include <gtest/gtest.h>

#include "accessdb/storage/database.h"
#include "accessdb/tools/index_check.h"
#include "accessdb/tools/read_check.h"
#include "mdb_reader_check.h"
#include "mdbtools_check.h"
#include "sample_files.h"

namespace vellutab::accessdb {
namespace {

class Scenario : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder_ = std::make_unique<testing::TempFolder>();
    paths_ = WriteScenario(folder_->Path());
  }
  static void TearDownTestSuite() { folder_.reset(); }

  static std::unique_ptr<testing::TempFolder> folder_;
  static std::vector<std::string> paths_;
};

std::unique_ptr<testing::TempFolder> Scenario::folder_;
std::vector<std::string> Scenario::paths_;

TEST_F(Scenario, EveryFileReadsBackThroughOurReaderMdbToolsAndMdbReader) {
  ASSERT_EQ(paths_.size(), 2u);
  for (const auto& path : paths_) {
    SCOPED_TRACE(path);
    auto database = Database::Open(path);
    EXPECT_NO_THROW(ReadEverything(*database));
    EXPECT_EQ(
        database->UserTableNames(),
        (std::vector<std::string>{"AllTypes", "LongValues", "ManyRows", "Wide", "Names", "Keyed"}));
    EXPECT_EQ(CheckIndexes(*database), std::vector<std::string>{});
    testing::ExpectAgreesWithMdbTools(path);
    testing::ExpectAgreesWithMdbReader(path);
  }
}

TEST_F(Scenario, ValuesComeBackAsWritten) {
  for (const auto& path : paths_) {
    SCOPED_TRACE(path);
    auto database = Database::Open(path);

    auto all = database->OpenTable("AllTypes");
    std::vector<std::vector<Value>> rows;
    for (TableCursor cursor = all->Scan(); cursor.Next();)
      rows.push_back(cursor.Row());
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0][0].integer, 1);  // AutoNumber
    EXPECT_EQ(rows[3][0].integer, 4);
    EXPECT_TRUE(rows[0][1].IsNull());
    EXPECT_EQ(rows[2][1].bytes.rfind("Zürich – 日本語 😀 abc", 0), 0u) << rows[2][1].bytes;
    EXPECT_EQ(rows[1][8].integer, INT64_MIN);
    EXPECT_EQ(rows[2][8].integer, INT64_MAX);
    EXPECT_EQ(DecimalToText(rows[1][14].decimal), "-99999999999999.9999");
    EXPECT_EQ(rows[2][13].bytes.size(), 16u);
    EXPECT_EQ(rows[3][2].bytes, "line one\r\nline two\ttab");

    auto long_values = database->OpenTable("LongValues");
    std::size_t expected_sizes[] = {0, 1, 64, 65, 3816, 3817, 8149, 100000};
    std::size_t i = 0;
    for (TableCursor cursor = long_values->Scan(); cursor.Next(); ++i) {
      ASSERT_LT(i, std::size(expected_sizes));
      EXPECT_EQ(cursor.Get(3).bytes.size(), expected_sizes[i]);
      EXPECT_EQ(cursor.Get(2).bytes.size(), expected_sizes[i] / 2);
    }
    EXPECT_EQ(i, std::size(expected_sizes));

    auto many = database->OpenTable("ManyRows");
    std::size_t deleted = 0;
    for (int id = 11; id <= 6000; id += 11)
      deleted += id % 7 != 0;
    EXPECT_EQ(many->Definition().row_count, 6000 - deleted);
    std::size_t updated = 0, seen = 0;
    for (TableCursor cursor = many->Scan(); cursor.Next(); ++seen) {
      std::int64_t id = cursor.Get(0).integer;
      EXPECT_FALSE(id % 11 == 0 && id % 7 != 0) << "deleted row " << id << " is back";
      if (id % 7 == 0) {
        ++updated;
        EXPECT_EQ(cursor.Get(2).real, -static_cast<double>(id));
      }
    }
    EXPECT_EQ(seen, 6000 - deleted);
    EXPECT_EQ(updated, 6000u / 7);

    auto keyed = database->OpenTable("Keyed");
    EXPECT_EQ(database->Pages().Get(keyed->Definition().real_indexes[1].root_page)->Type(),
              static_cast<std::uint8_t>(PageType::kIndexNode))
        << "20,000 text keys fit one page?";
    EXPECT_EQ(database->OpenTable("Names")->Definition().row_count, 14u);

    auto wide = database->OpenTable("Wide");
    EXPECT_EQ(wide->Definition().columns.size(), 130u);
    EXPECT_GT(wide->Definition().definition_pages.size(), 1u);
  }
}

}  // namespace
}  // namespace vellutab::accessdb
