/*
 * Opens the indexTestV2003.mdb sample and checks that ReadRelationships finds its two
 * relationships. It checks the first one's names and column pairs, its cascade-delete flag and the
 * second's cascade-update flag. Then it checks that Table1 holds a foreign-key index named after
 * each relationship.
 */
#include "accessdb/storage/relationships.h"

#include <filesystem>

#include <gtest/gtest.h>

namespace vellutab::accessdb {
namespace {

TEST(Relationships, ReadsColumnPairsAndCascadeFlags) {
  const std::string path = std::string(VELLUTAB_SHARED_DIR) + "/testdata/access/indexTestV2003.mdb";
  // A missing sample skips the test instead of failing it.
  if (!std::filesystem::exists(path)) GTEST_SKIP() << "sample absent";
  auto database = Database::Open(path);
  auto relationships = ReadRelationships(*database);
  ASSERT_EQ(relationships.size(), 2u);
  const Relationship& first = relationships[0];
  EXPECT_EQ(first.name, "Table2Table1");
  EXPECT_EQ(first.table, "Table1");
  EXPECT_EQ(first.columns, std::vector<std::string>{"otherfk1"});
  EXPECT_EQ(first.referenced_table, "Table2");
  EXPECT_EQ(first.referenced_columns, std::vector<std::string>{"id"});
  EXPECT_EQ(first.flags, kRelationshipCascadeDeletes);
  EXPECT_EQ(relationships[1].flags, kRelationshipCascadeUpdates);

  // Each enforced relationship has its foreign-key index on the referencing side.
  auto table = database->OpenTable("Table1");
  for (const auto& relationship : relationships) {
    bool found = false;
    for (const auto& index : table->Definition().logical_indexes) {
      // The || keeps found true once one index has matched.
      found = found || (index.name == relationship.name && index.kind == IndexKind::kForeignKey);
    }
    EXPECT_TRUE(found) << relationship.name;
  }
}

}  // namespace
}  // namespace vellutab::accessdb
