#pragma once

// The catalog: the rows of MSysObjects (TDEF page 2), one per table, query, relationship,
// container and Access document. Columns used here: Id (table objects: their TDEF page),
// ParentId, Name, Type (1 table, 4 linked ODBC, 5 query, 6 linked Access table, 8 relationship),
// Flags (0x80000000 and 0x00000002 system, 0x00000008 hidden), Database and ForeignName (linked
// tables), LvProp (properties).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "accessdb/storage/page_cache.h"

namespace vellutab::accessdb {

inline constexpr PageNumber kCatalogPage = 2;
inline constexpr std::int32_t kTablesContainerId = 0x0F000001;

enum class ObjectType : std::int16_t {
  kTable = 1,
  kDatabase = 2,
  kContainer = 3,
  kLinkedOdbc = 4,
  kQuery = 5,
  kLinkedTable = 6,
  kRelationship = 8,
};

enum ObjectFlags : std::uint32_t {
  kObjectSystem = 0x80000000u,
  kObjectSystemToo = 0x00000002u,
  kObjectHidden = 0x00000008u,
};

struct CatalogEntry {
  std::int32_t id = 0;
  std::int32_t parent_id = 0;
  std::string name;
  std::int16_t type = 0;
  std::uint32_t flags = 0;
  std::string database;      // linked tables
  std::string foreign_name;  // linked tables
  std::string properties;    // LvProp blob (see properties.h); may be empty

  // Type with Access's high bits masked off (the catalog keeps flags there).
  std::int16_t BaseType() const { return static_cast<std::int16_t>(type & 0x7F); }
  bool IsSystem() const { return (flags & (kObjectSystem | kObjectSystemToo)) != 0; }
  bool IsHidden() const { return (flags & kObjectHidden) != 0; }
  // A local table: its Id is its definition page.
  PageNumber DefinitionPage() const { return static_cast<PageNumber>(id) & 0x00FFFFFF; }
};

// Reads every catalog row. Raises the damaged-file error when MSysObjects cannot be read.
std::vector<CatalogEntry> ReadCatalog(PageCache& cache);

// True for a table Access's navigation lists: a local table without the system flags (hidden
// ones included, and MSysCompactError, which Access makes without them) whose name does not
// start with "~" (Access's temporary objects).
bool IsUserTable(const CatalogEntry& entry);

}  // namespace vellutab::accessdb
