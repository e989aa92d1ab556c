/*
 * Reads MSysRelationships and groups its rows (one per column pair) into Relationship records by
 * szRelationship. The table names and flags come from the first row seen for each name. Every row
 * adds a pair, and the pairs are later sorted by icolumn. The relationships and pairs vectors are
 * parallel and share indexes.
 */
#include "accessdb/storage/relationships.h"

#include <algorithm>

namespace vellutab::accessdb {

std::vector<Relationship> ReadRelationships(Database& database) {
  auto table = database.OpenTable("MSysRelationships");
  // Each needed column is found by name, and a missing one fails the read as damage.
  auto column = [&](const char* name) {
    auto index = table->ColumnIndex(name);
    if (!index) ThrowDamaged(std::string("MSysRelationships lacks the column ") + name);
    return *index;
  };
  std::size_t name = column("szRelationship"), flags = column("grbit"),
              position = column("icolumn"), child = column("szObject"),
              child_column = column("szColumn"), parent = column("szReferencedObject"),
              parent_column = column("szReferencedColumn");

  struct Pair {
    std::int64_t position;
    std::string column, referenced;
  };
  std::vector<Relationship> relationships;
  std::vector<std::vector<Pair>> pairs;
  for (TableCursor cursor = table->Scan(); cursor.Next();) {
    std::string relationship_name = cursor.Get(name).bytes;
    // Names are compared exactly, case included, by a linear search for each row.
    auto found = std::find_if(relationships.begin(), relationships.end(),
                              [&](const Relationship& r) { return r.name == relationship_name; });
    if (found == relationships.end()) {
      Relationship relationship;
      relationship.name = relationship_name;
      relationship.table = cursor.Get(child).bytes;
      relationship.referenced_table = cursor.Get(parent).bytes;
      relationship.flags = static_cast<std::uint32_t>(cursor.Get(flags).integer);
      relationships.push_back(std::move(relationship));
      pairs.emplace_back();
      found = relationships.end() - 1;
    }
    // found - relationships.begin() is the index of the matching pair list.
    pairs[static_cast<std::size_t>(found - relationships.begin())].push_back(
        {cursor.Get(position).integer, cursor.Get(child_column).bytes,
         cursor.Get(parent_column).bytes});
  }
  for (std::size_t i = 0; i < relationships.size(); ++i) {
    // stable_sort keeps pairs with equal icolumn in scan order.
    std::stable_sort(pairs[i].begin(), pairs[i].end(),
                     [](const Pair& a, const Pair& b) { return a.position < b.position; });
    for (const auto& pair : pairs[i]) {
      relationships[i].columns.push_back(pair.column);
      relationships[i].referenced_columns.push_back(pair.referenced);
    }
  }
  return relationships;
}

}  // namespace vellutab::accessdb
