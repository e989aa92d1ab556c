/*
 * Reads MSysObjects through the ordinary table reader and turns each row into a CatalogEntry, then
 * decides which entries are tables a user would see. A required column missing from the catalog's
 * definition raises the damaged-file error before any row is read, while optional columns simply
 * leave their fields empty.
 */
#include "accessdb/storage/catalog.h"

#include "accessdb/storage/table.h"

namespace vellutab::accessdb {

std::vector<CatalogEntry> ReadCatalog(PageCache& cache) {
  Table objects(cache, ReadTableDefinition(cache, kCatalogPage), "MSysObjects");
  // Looks a required column up by name and raises the damaged-file error, tagged with the catalog
  // page, when it is absent.
  auto column = [&](std::string_view name) {
    auto index = objects.ColumnIndex(name);
    if (!index) ThrowDamaged("the catalog lacks the column " + std::string(name), kCatalogPage);
    return *index;
  };
  std::size_t id = column("Id"), parent = column("ParentId"), name = column("Name"),
              type = column("Type"), flags = column("Flags");
  // These three columns are optional: when the definition lacks one, the matching entry field
  // stays an empty string for every row.
  auto database = objects.ColumnIndex("Database");
  auto foreign = objects.ColumnIndex("ForeignName");
  auto properties = objects.ColumnIndex("LvProp");

  std::vector<CatalogEntry> entries;
  for (TableCursor cursor = objects.Scan(); cursor.Next();) {
    CatalogEntry entry;
    entry.id = static_cast<std::int32_t>(cursor.Get(id).integer);
    entry.parent_id = static_cast<std::int32_t>(cursor.Get(parent).integer);
    entry.name = cursor.Get(name).bytes;
    entry.type = static_cast<std::int16_t>(cursor.Get(type).integer);
    entry.flags = static_cast<std::uint32_t>(cursor.Get(flags).integer);
    if (database) entry.database = cursor.Get(*database).bytes;
    if (foreign) entry.foreign_name = cursor.Get(*foreign).bytes;
    if (properties) entry.properties = cursor.Get(*properties).bytes;
    entries.push_back(std::move(entry));
  }
  return entries;
}

bool IsUserTable(const CatalogEntry& entry) {
  // BaseType masks the type with 0x7F, so a stored type of 0x81 still counts as a table here.
  if (entry.BaseType() != static_cast<std::int16_t>(ObjectType::kTable)) return false;
  if (entry.parent_id != kTablesContainerId) return false;
  // The system flags decide, not the name: Access shows MSysCompactError, which it makes without
  // them, and hidden tables (with "show hidden objects"); "~" names are its temporary objects.
  if (entry.IsSystem()) return false;
  // An empty name passes, since only a leading '~' excludes a table.
  return entry.name.empty() || entry.name[0] != '~';
}

}  // namespace vellutab::accessdb
