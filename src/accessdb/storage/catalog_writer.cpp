/*
 * Adds and removes rows of MSysObjects and of MSysACEs, and reads back the database owner and a
 * container's permission SIDs. Each insert and delete goes through InsertRow or DeleteRow one row
 * at a time, each call handed a freshly read table definition and the `ace` flag unchanged.
 * Lookups are full scans matching on the Id or ObjectId column.
 */
#include "accessdb/storage/catalog_writer.h"

#include <algorithm>
#include <ctime>

#include "accessdb/storage/catalog.h"
#include "accessdb/storage/row_writer.h"
#include "accessdb/storage/table.h"
#include "accessdb/storage/table_definition.h"

namespace vellutab::accessdb {

namespace {

constexpr const char* kCatalogName = "MSysObjects";
constexpr const char* kAccessControlName = "MSysACEs";
constexpr std::size_t kCatalogColumns = 17;
// MSysObjects column numbers.
constexpr std::size_t kIdColumn = 0, kParentIdColumn = 1, kNameColumn = 2, kTypeColumn = 3,
                      kDateCreateColumn = 4, kDateUpdateColumn = 5, kOwnerColumn = 6,
                      kFlagsColumn = 7, kPropertiesColumn = 14;

// These builders set only the kind and the one field that kind reads; everything else keeps its
// default.
Value Integer(std::int64_t number) {
  Value value;
  value.kind = ValueKind::kInteger;
  value.integer = number;
  return value;
}

Value Bytes(ValueKind kind, std::string bytes) {
  Value value;
  value.kind = kind;
  value.bytes = std::move(bytes);
  return value;
}

Value Date(double ole_date) {
  Value value;
  value.kind = ValueKind::kDateTime;
  value.real = ole_date;
  return value;
}

// Rows of `table` whose Long column `column` equals `id`.
std::vector<RowPointer> RowsWithId(PageCache& cache, PageNumber page, const char* name,
                                   std::size_t column, std::int32_t id) {
  // Positions are gathered in a full scan first, so callers delete only after the cursor is done
  // with the table.
  Table table(cache, ReadTableDefinition(cache, page), name);
  std::vector<RowPointer> rows;
  TableCursor cursor = table.Scan();
  while (cursor.Next()) {
    Value value = cursor.Get(column);
    // A row whose column is null never matches, even when `id` is 0.
    if (!value.IsNull() && value.integer == id) rows.push_back(cursor.Position());
  }
  return rows;
}

}  // namespace

void AddCatalogRows(PageCache& cache, bool ace, std::span<const NewCatalogObject> objects,
                    std::span<const AccessControlEntry> permissions) {
  for (const auto& object : objects) {
    // Columns not set below keep a default-constructed Value.
    std::vector<Value> row(kCatalogColumns);
    row[kIdColumn] = Integer(object.id);
    row[kParentIdColumn] = Integer(object.parent_id);
    row[kNameColumn] = Bytes(ValueKind::kText, object.name);
    row[kTypeColumn] = Integer(object.type);
    row[kDateCreateColumn] = Date(object.created);
    row[kDateUpdateColumn] = Date(object.created);
    if (!object.owner.empty()) row[kOwnerColumn] = Bytes(ValueKind::kBinary, object.owner);
    // Flags travel as a signed Long: the system bit 0x80000000 is stored as -2147483648.
    row[kFlagsColumn] = Integer(static_cast<std::int32_t>(object.flags));
    if (!object.properties.empty()) {
      row[kPropertiesColumn] = Bytes(ValueKind::kBinary, object.properties);
    }
    InsertRow(cache, kCatalogName, ReadTableDefinition(cache, kCatalogPage), row, ace);
  }
  for (const auto& entry : permissions) {
    // The Yes/No value sits in `integer` as 1 or 0, and the four values follow MSysACEs's column
    // order.
    Value inheritable;
    inheritable.kind = ValueKind::kBoolean;
    inheritable.integer = entry.inheritable ? 1 : 0;
    std::vector<Value> row = {Integer(entry.object_id), Bytes(ValueKind::kBinary, entry.sid),
                              Integer(entry.mask), inheritable};
    InsertRow(cache, kAccessControlName, ReadTableDefinition(cache, kAccessControlPage), row, ace);
  }
}

void RemoveCatalogRows(PageCache& cache, bool ace, std::int32_t id) {
  // Every row with the Id is deleted, not just the first, and then every MSysACEs row whose
  // ObjectId, column 0, is the same.
  for (RowPointer row : RowsWithId(cache, kCatalogPage, kCatalogName, kIdColumn, id))
    DeleteRow(cache, kCatalogName, ReadTableDefinition(cache, kCatalogPage), row, ace);
  for (RowPointer row : RowsWithId(cache, kAccessControlPage, kAccessControlName, 0, id)) {
    DeleteRow(cache, kAccessControlName, ReadTableDefinition(cache, kAccessControlPage), row, ace);
  }
}

std::string DatabaseOwner(PageCache& cache) {
  Table table(cache, ReadTableDefinition(cache, kCatalogPage), kCatalogName);
  TableCursor cursor = table.Scan();
  while (cursor.Next()) {
    Value id = cursor.Get(kIdColumn);
    // The first row whose Id is the database object's decides, and the scan stops there.
    if (!id.IsNull() && id.integer == kDatabaseObjectId) return cursor.Get(kOwnerColumn).bytes;
  }
  return {};
}

std::vector<std::string> PermissionSids(PageCache& cache, std::int32_t object_id) {
  Table table(cache, ReadTableDefinition(cache, kAccessControlPage), kAccessControlName);
  std::vector<std::string> sids;
  TableCursor cursor = table.Scan();
  while (cursor.Next()) {
    Value id = cursor.Get(0);
    if (id.IsNull() || id.integer != object_id) continue;
    std::string sid = cursor.Get(1).bytes;
    // The linear search keeps each SID at its first appearance, so the result follows file order.
    if (std::find(sids.begin(), sids.end(), sid) == sids.end()) sids.push_back(sid);
  }
  return sids;
}

double NowAsOleDate() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // Days since 1899-12-30 of the local calendar date and time; timegm reads `local` as UTC.
  std::time_t as_utc = timegm(&local);
  // 25569 is the day count between the OLE epoch and the Unix epoch; local noon one day after the
  // Unix epoch gives 129600 s from timegm, 1.5 days, so 25570.5.
  return static_cast<double>(as_utc) / 86400.0 + 25569.0;
}

}  // namespace vellutab::accessdb
