#pragma once

// Changing the catalog: rows of MSysObjects (columns in catalog.h) and of MSysACEs, the
// permission rows every object needs (ObjectId Long, SID Binary, ACM Long, FInheritable Yes/No;
// TDEF page 3). Their indexes follow every row (row_writer.h).

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "accessdb/storage/page_cache.h"

namespace vellutab::accessdb {

inline constexpr PageNumber kAccessControlPage = 3;
inline constexpr std::int32_t kDatabasesContainerId = 0x0F000002;
inline constexpr std::int32_t kRelationshipsContainerId = 0x0F000003;
inline constexpr std::int32_t kRootContainerId = 0x0F000000;
inline constexpr std::int32_t kDatabaseObjectId = 0x10000000;

struct NewCatalogObject {
  std::int32_t id = 0;
  std::int32_t parent_id = 0;
  std::string name;
  std::int16_t type = 0;
  std::uint32_t flags = 0;
  std::string owner;       // the 2-byte SID, as stored
  double created = 0;      // OLE automation date, local time: DateCreate and DateUpdate
  std::string properties;  // LvProp blob (properties.h); empty for none
};

struct AccessControlEntry {
  std::int32_t object_id = 0;
  std::string sid;  // as stored
  std::int32_t mask = 0;
  bool inheritable = false;
};

// Adds the rows within the open transaction. Raises Error when a name is taken under the same
// parent (the catalog's unique ParentIdName index).
void AddCatalogRows(PageCache& cache, bool ace, std::span<const NewCatalogObject> objects,
                    std::span<const AccessControlEntry> permissions);

// Removes the MSysObjects row whose Id is `id` and its MSysACEs rows, within the open
// transaction.
void RemoveCatalogRows(PageCache& cache, bool ace, std::int32_t id);

// The Owner SID of the MSysDb row, which new objects take (empty when there is none).
std::string DatabaseOwner(PageCache& cache);

// The SIDs of the permission rows of `object_id` (a container), in file order, without repeats.
std::vector<std::string> PermissionSids(PageCache& cache, std::int32_t object_id);

// Now as an OLE automation date in local time, the stamp of new catalog rows.
double NowAsOleDate();

}  // namespace vellutab::accessdb
