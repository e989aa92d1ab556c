#pragma once

// Relationships: MSysRelationships holds one row per column pair (szRelationship, szObject = the
// referencing table, szColumn, szReferencedObject, szReferencedColumn, icolumn = position of the
// pair, ccolumn = number of pairs, grbit = flags below).

#include <cstdint>
#include <string>
#include <vector>

#include "accessdb/storage/database.h"

namespace vellutab::accessdb {

enum RelationshipFlags : std::uint32_t {
  kRelationshipOneToOne = 0x00000001u,
  kRelationshipNotEnforced = 0x00000002u,
  kRelationshipCascadeUpdates = 0x00000100u,
  kRelationshipCascadeDeletes = 0x00001000u,
  kRelationshipCascadeNull = 0x00002000u,
};

struct Relationship {
  std::string name;
  std::string table;  // the referencing (child) table
  std::vector<std::string> columns;
  std::string referenced_table;  // the referenced (parent) table
  std::vector<std::string> referenced_columns;
  std::uint32_t flags = 0;
};

// Every relationship, in the order of its first row, its column pairs in position order. Raises
// Error when MSysRelationships cannot be read.
std::vector<Relationship> ReadRelationships(Database& database);

}  // namespace vellutab::accessdb
