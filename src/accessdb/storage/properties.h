#pragma once

// Property blobs (MSysObjects.LvProp): Access's table and column properties such as Required,
// DefaultValue, Description, Format (mdbtools HACKING "Properties"; Jackcess PropertyMaps):
//
//   offset  size  meaning
//   0       4     "MR2\0"
//   4       ...   chunks: [4 chunk length incl. these 6 bytes][2 chunk type][body]
//   chunk type 0x80: the name pool, repeated [2 byte length][UTF-16LE name]
//   chunk type 0x00 (the object) / 0x01 (a column): [4 length][2 name length][UTF-16LE name],
//     then entries [2 entry length][1 DDL flag][1 data type][2 name-pool index]
//     [2 value length][value]
// Values use the column type codes; Yes/No is one byte, Memo is plain UTF-16LE text.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "accessdb/storage/column_type.h"
#include "accessdb/storage/table_definition.h"
#include "accessdb/storage/value.h"

namespace vellutab::accessdb {

struct Property {
  std::string name;
  ColumnType type = ColumnType::kText;
  bool ddl = false;  // set through DDL (cannot be removed in the Access UI)
  Value value;
};

struct PropertyBlock {
  std::string name;  // the column's name; empty for the object itself
  std::vector<Property> properties;

  // The property of this name (ASCII case ignored), or null.
  const Property* Find(std::string_view property_name) const;
};

// Decodes a property blob. An empty blob has no blocks. Raises the damaged-file error when the
// blob is malformed.
std::vector<PropertyBlock> DecodeProperties(std::span<const std::uint8_t> blob);

// Encodes property blocks as a blob DecodeProperties reads back: the name pool first, then one
// chunk per block (type 0x00 for the object's own block, whose name is empty, 0x01 for a
// column's). Values of types Yes/No (one byte, 1 for true), Text/Memo (UTF-16LE) and Long.
// Raises Error for a property of any other type.
std::vector<std::uint8_t> EncodeProperties(const std::vector<PropertyBlock>& blocks);

// The property `property_name` of the column (or, for an empty name, the object) `block_name`
// in `blocks`, names compared ignoring ASCII case; null when absent.
const Property* FindProperty(const std::vector<PropertyBlock>& blocks, std::string_view block_name,
                             std::string_view property_name);

// Sets the result type of `table`'s calculated columns from their ResultType properties in the
// table's property blob (the descriptor keeps the type a column was made with). Raises the
// damaged-file error on a malformed blob when the table has calculated columns.
void SetCalculatedResultTypes(TableDefinition& table, std::string_view properties_blob);

}  // namespace vellutab::accessdb
