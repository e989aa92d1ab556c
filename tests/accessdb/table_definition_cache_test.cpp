#include "accessdb/storage/table_definition_cache.h"

#include <gtest/gtest.h>

#include "accessdb/storage/database.h"
#include "accessdb/storage/new_database.h"
#include "platform/error.h"
#include "sample_files.h"

namespace vellutab::accessdb {
namespace {

std::vector<Value> Row(std::int64_t id, const std::string& name) {
  return {Value{ValueKind::kInteger, id, 0, {}, {}}, Value{ValueKind::kText, 0, 0, name, {}}};
}

// A kept definition follows its pages: counters are read afresh on every use, any other change
// (a new index) makes it parse again, and so does a rollback. The database's own cache follows
// the same way, so a unique index made after rows went in is enforced on the next row.
TEST(TableDefinitionCache, FollowsEveryChangeOfTheDefinitionPages) {
  testing::TempFolder folder;
  const std::string path = folder.Path() + "/c.mdb";
  CreateDatabaseFile(path, {FileFormat::kJet4, ""});
  auto database = Database::OpenForWriting(path);
  database->CreateTable({"T", {{"Id", ColumnType::kLong}, {"Name", ColumnType::kText, 20}}, {}});
  database->InsertRow("T", Row(1, "a"));
  database->Commit();
  const PageNumber page = database->OpenTable("T")->Definition().page;
  PageCache& pages = database->Pages();
  TableDefinitionCache definitions;
  EXPECT_EQ(definitions.Get(pages, page, {}).row_count, 1u);

  database->InsertRow("T", Row(2, "b"));
  EXPECT_EQ(definitions.Get(pages, page, {}).row_count, 2u);
  database->CreateIndex("T", {"ByName", {"Name"}, {}, true, false});
  ASSERT_EQ(definitions.Get(pages, page, {}).real_indexes.size(), 1u);
  EXPECT_EQ(definitions.Get(pages, page, {}).real_indexes[0].unique_entry_count, 2u);
  database->InsertRow("T", Row(3, "c"));
  EXPECT_EQ(definitions.Get(pages, page, {}).real_indexes[0].unique_entry_count, 3u);
  try {
    database->InsertRow("T", Row(4, "a"));
    ADD_FAILURE() << "a duplicate went into the new unique index";
  } catch (const Error& error) {
    EXPECT_NE(std::string(error.what()).find("already in unique index"), std::string::npos);
  }

  database->Rollback();
  EXPECT_TRUE(definitions.Get(pages, page, {}).real_indexes.empty());
  EXPECT_EQ(definitions.Get(pages, page, {}).row_count, 1u);
}

}  // namespace
}  // namespace vellutab::accessdb
