/*
 * Opens Access databases for reading or writing and applies row and schema changes through one
 * shared page cache. Opening by path first handles a crashed writer's journal: it rolls the
 * journal back when the file and folder are writable, and otherwise reads the file as of its last
 * commit. Each change runs inside RunStatement, which brackets it with BeginStatement and
 * EndStatement on the cache and undoes only that statement when it throws. The catalog and each
 * table's required-column list are loaded on first use. ForgetCatalog drops them, together with
 * the kept table definitions, after schema changes, failed commits and rollbacks.
 */
#include "accessdb/storage/database.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <vector>

#include <unistd.h>

#include "accessdb/storage/agile_encryption.h"
#include "accessdb/storage/catalog_writer.h"
#include "accessdb/storage/index_builder.h"
#include "accessdb/storage/properties.h"
#include "accessdb/storage/row_writer.h"
#include "accessdb/storage/table_builder.h"
#include "accessdb/storage/table_definition_writer.h"
#include "platform/error.h"
#include "platform/text.h"

namespace vellutab::accessdb {

namespace {

// A leftover journal can be rolled back here: the file and its folder (where the journal is
// removed) can be written.
bool CanRollBack(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  // Example: "/data/db.mdb" gives the folder "/data/" and "db.mdb" gives "."; write access is
  // needed on both.
  const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
  return ::access(path.c_str(), W_OK) == 0 && ::access(folder.c_str(), W_OK) == 0;
}

bool HasLiveJournal(const std::string& path) {
  auto journal = OpenLeftoverJournal(path);
  // A journal that exists but is not live is treated like no journal.
  return journal && IsLiveJournal(*journal);
}

}  // namespace

std::unique_ptr<Database> Database::Open(const std::string& path, const OpenOptions& options) {
  auto file = OpenDiskFile(path, false);
  if (!HasLiveJournal(path)) return Open(std::move(file), options);
  // The shared lock keeps writers out, so the journal is a crashed writer's. Rolled back here, as
  // the next writer would, every reader (ours or another program) sees the last commit.
  if (CanRollBack(path)) {
    // The read-only handle is dropped while the rollback runs on its own writable handle, and
    // reopened afterwards.
    file.reset();
    try {
      auto writable = OpenDiskFile(path, true);
      RecoverFromJournal(*DiskJournal(path), *writable);
    } catch (const Error&) {  // NOLINT(bugprone-empty-catch): other readers; read through it
    }
    file = OpenDiskFile(path, false);
    // Whether the rollback worked is judged only by this second check; a failed or skipped
    // rollback falls through to reading through the journal.
    if (!HasLiveJournal(path)) return Open(std::move(file), options);
  }
  auto journal = OpenLeftoverJournal(path);
  if (!journal) return Open(std::move(file), options);  // a writer came and went meanwhile
  // The view shows the file as of its last commit, and the flag lets ReadsThroughJournal report
  // this.
  auto database = Open(LastCommittedView(std::move(file), *journal), options);
  database->read_through_journal_ = true;
  return database;
}

std::unique_ptr<Database> Database::OpenForWriting(const std::string& path,
                                                   const OpenOptions& options) {
  auto journal = DiskJournal(path);
  auto database = OpenForWriting(OpenDiskFile(path, true), *journal, options);
  // Moving the journal into the database keeps it alive as long as the database that points to it.
  database->owned_journal_ = std::move(journal);
  // The path overload applies the size limit again, now with the file's path, after the overload
  // below set it without one.
  database->cache_->LimitSize(options.max_file_size, path);
  database->cache_->WriteInBackground(ThreadCommitWorker());
  return database;
}

std::unique_ptr<Database> Database::OpenForWriting(std::unique_ptr<RandomAccessFile> file,
                                                   JournalLocation& journal,
                                                   const OpenOptions& options) {
  // Recovery runs before the header is read, so the header and every page seen come from the last
  // commit.
  RecoverFromJournal(journal, *file);
  auto database = Open(std::move(file), options);
  database->Pages().CheckWholePages();
  database->Pages().LimitSize(options.max_file_size, "");
  // Setting the journal last is what makes Writable true; every earlier step can still raise
  // without leaving a writable object behind.
  database->journal_ = &journal;
  return database;
}

void Database::Commit(PageCache::Durability durability) {
  if (!journal_) throw Error("The database is open read-only.");
  try {
    cache_->Commit(*journal_, durability);
  } catch (...) {
    // The catalog may have been read from pages that are gone.
    ForgetCatalog();
    throw;
  }
}

const CatalogEntry& Database::FindTable(std::string_view name) {
  // Only base-type table entries match, compared with ASCII case ignored; the first match in
  // catalog order wins.
  for (const auto& entry : Catalog()) {
    if (entry.BaseType() == static_cast<std::int16_t>(ObjectType::kTable) &&
        text::SameText(entry.name, name)) {
      return entry;
    }
  }
  throw Error("Table \"" + std::string(name) + "\" not found.");
}

void Database::RunStatement(const std::function<void()>& statement) {
  if (!journal_) throw Error("The database is open read-only.");
  cache_->BeginStatement();
  try {
    statement();
  } catch (...) {
    // A failed statement leaves no trace, and the transaction goes on.
    cache_->RollbackStatement();
    throw;
  }
  cache_->EndStatement();
}

RowPointer Database::InsertRow(std::string_view table, std::span<const Value> values) {
  // The lambda fills `where`, and RunStatement rethrows on failure, so this value is returned only
  // after a successful insert.
  RowPointer where;
  RunStatement([&] {
    const CatalogEntry& entry = FindTable(table);
    // The required-column check runs before any page is touched.
    CheckRequired(entry, values);
    where = accessdb::InsertRow(*cache_, entry.name,
                                definitions_.Get(*cache_, entry.DefinitionPage(), entry.properties),
                                values, header_.is_ace);
  });
  return where;
}

void Database::DeleteRow(std::string_view table, RowPointer row) {
  RunStatement([&] {
    const CatalogEntry& entry = FindTable(table);
    accessdb::DeleteRow(*cache_, entry.name,
                        definitions_.Get(*cache_, entry.DefinitionPage(), entry.properties), row,
                        header_.is_ace);
  });
}

void Database::UpdateRow(std::string_view table, RowPointer row, std::span<const Value> values) {
  RunStatement([&] {
    const CatalogEntry& entry = FindTable(table);
    CheckRequired(entry, values);
    accessdb::UpdateRow(*cache_, entry.name,
                        definitions_.Get(*cache_, entry.DefinitionPage(), entry.properties), row,
                        values, header_.is_ace);
  });
}

void Database::RunCatalogStatement(const std::function<void()>& statement) {
  try {
    RunStatement(statement);
  } catch (...) {
    ForgetCatalog();
    throw;
  }
  // The catalog is dropped on success as well, since the statement changed the catalog rows it was
  // read from.
  ForgetCatalog();
}

void Database::ForgetCatalog() {
  catalog_.clear();
  catalog_loaded_ = false;
  required_columns_.clear();
  definitions_.Clear();
}

namespace {

// NOT NULL columns carry the property Required = Yes, which Access and other readers enforce.
std::string RequiredProperties(const TableSpec& request) {
  std::vector<PropertyBlock> blocks;
  for (const auto& column : request.columns) {
    // Boolean columns never get the property, matching RequiredColumns, which also treats them as
    // not required.
    if (!column.not_null || column.type == ColumnType::kBoolean) continue;
    Property required;
    required.name = "Required";
    required.type = ColumnType::kBoolean;
    required.value.kind = ValueKind::kBoolean;
    required.value.integer = 1;
    blocks.push_back({column.name, {required}});
  }
  // An empty string means the new table has no property blob at all.
  if (blocks.empty()) return {};
  std::vector<std::uint8_t> blob = EncodeProperties(blocks);
  return std::string(blob.begin(), blob.end());
}

}  // namespace

const std::vector<std::string>& Database::RequiredColumns(const CatalogEntry& entry) {
  // Results are kept per definition page until ForgetCatalog clears them.
  auto known = required_columns_.find(entry.DefinitionPage());
  if (known != required_columns_.end()) return known->second;
  std::vector<std::string> names;
  TableDefinition table = ReadTableDefinition(*cache_, entry.DefinitionPage());
  std::vector<PropertyBlock> blocks = DecodeProperties(std::span(
      reinterpret_cast<const std::uint8_t*>(entry.properties.data()), entry.properties.size()));
  for (const auto& column : table.columns) {
    bool required = false;
    for (const auto& block : blocks) {
      // Each block whose name matches reassigns `required`, so the last matching block decides.
      if (!text::SameText(block.name, column.name)) continue;
      const Property* property = block.Find("Required");
      required = property != nullptr && property->value.integer != 0;
    }
    // One entry per column position keeps index i aligned with values[i]; an empty name means not
    // required, and autonumber and Boolean columns are never required.
    names.push_back(required && !column.IsAutoNumber() && column.type != ColumnType::kBoolean
                        ? column.name
                        : std::string());
  }
  return required_columns_[entry.DefinitionPage()] = std::move(names);
}

void Database::CheckRequired(const CatalogEntry& entry, std::span<const Value> values) {
  const std::vector<std::string>& required = RequiredColumns(entry);
  for (std::size_t i = 0; i < required.size(); ++i) {
    // Positions past the end of `values` count as null. Example: with three columns and column 2
    // required, two values are refused.
    if (!required[i].empty() && (i >= values.size() || values[i].IsNull())) {
      throw Error("Table \"" + entry.name + "\": column \"" + required[i] + "\" cannot be empty.");
    }
  }
}

void Database::CreateTable(const TableSpec& request) {
  RunCatalogStatement([&] {
    for (const auto& entry : Catalog()) {
      // Any object in the Tables container with the same name clashes, whatever its type.
      if (entry.parent_id == kTablesContainerId && text::SameText(entry.name, request.name)) {
        throw Error("Table \"" + request.name + "\" already exists.");
      }
    }
    TableDefinition table = DefineUserTable(request, header_.sort_order, header_.sort_version);
    // The pages are created first because the catalog object's id is the new table's definition
    // page number.
    CreateTablePages(*cache_, table);
    std::string owner = DatabaseOwner(*cache_);
    NewCatalogObject object{static_cast<std::int32_t>(table.page),
                            kTablesContainerId,
                            request.name,
                            static_cast<std::int16_t>(ObjectType::kTable),
                            0,
                            owner,
                            NowAsOleDate(),
                            RequiredProperties(request)};
    // Access gives each SID of the Tables container full rights on a new table.
    constexpr std::int32_t kTableRights = 0xFFEFF;
    std::vector<AccessControlEntry> permissions;
    // Every SID that has an entry on the Tables container gets one on the new table.
    for (const std::string& sid : PermissionSids(*cache_, kTablesContainerId))
      permissions.push_back({object.id, sid, kTableRights, false});
    AddCatalogRows(*cache_, header_.is_ace, std::span(&object, 1), permissions);
  });
}

void Database::DropTable(std::string_view name) {
  RunCatalogStatement([&] {
    const CatalogEntry& entry = FindTable(name);
    if (!IsUserTable(entry)) {
      throw Error("Table \"" + entry.name + "\" is a system table and cannot be removed.");
    }
    // The id is copied before the catalog rows it comes from are removed.
    std::int32_t id = entry.id;
    ReleaseTablePages(*cache_, entry.DefinitionPage());
    RemoveCatalogRows(*cache_, header_.is_ace, id);
  });
}

void Database::CreateIndex(std::string_view table_name, const IndexSpec& request) {
  RunStatement([&] {
    const CatalogEntry& entry = FindTable(table_name);
    TableDefinition table = ReadTableDefinition(*cache_, entry.DefinitionPage());
    DefineIndex(entry.name, table, request);
    // DefineIndex appends a real index, so the new one is the last position.
    std::size_t added = table.real_indexes.size() - 1;
    CreateIndexPages(*cache_, table, added);
    WriteTableDefinition(*cache_, table);
    RebuildIndex(*cache_, table, entry.name, added, header_.is_ace);
    // The definition is written before the rebuild and again after it, so that any change
    // RebuildIndex makes to `table` reaches the page.
    WriteTableDefinition(*cache_, table);
  });
}

void Database::DropIndex(std::string_view table_name, std::string_view name) {
  RunStatement([&] {
    const CatalogEntry& entry = FindTable(table_name);
    TableDefinition table = ReadTableDefinition(*cache_, entry.DefinitionPage());
    auto logical =
        std::find_if(table.logical_indexes.begin(), table.logical_indexes.end(),
                     [&](const auto& index) { return text::SameText(index.name, name); });
    if (logical == table.logical_indexes.end()) {
      throw Error("Index \"" + std::string(name) + "\" not found in table \"" + entry.name + "\".");
    }
    std::uint32_t real = logical->real_index;
    table.logical_indexes.erase(logical);
    // Several logical indexes can share one real index, so its pages are released only when no
    // remaining logical index uses it.
    bool shared = std::any_of(table.logical_indexes.begin(), table.logical_indexes.end(),
                              [&](const auto& index) { return index.real_index == real; });
    if (!shared) {
      ReleaseIndexPages(*cache_, table, real);
      // Example: with real indexes 0, 1 and 2, dropping 1 renumbers the old 2 to 1, and logical
      // indexes pointing above 1 move down by one.
      table.real_indexes.erase(table.real_indexes.begin() + real);
      for (std::size_t i = 0; i < table.real_indexes.size(); ++i)
        table.real_indexes[i].number = static_cast<std::uint32_t>(i);
      for (auto& index : table.logical_indexes) {
        if (index.real_index > real) --index.real_index;
      }
    }
    WriteTableDefinition(*cache_, table);
  });
}

void Database::Rollback() {
  // The catalog may have been read from changed pages.
  ForgetCatalog();
  cache_->Rollback();
  if (journal_) journal_->SettleRetirement();
}

DatabaseHeader Database::ReadHeader(RandomAccessFile& file) {
  std::vector<std::uint8_t> page0(kHeaderPageSize);
  std::size_t done = 0;
  // ReadAt may return fewer bytes than asked for, so reading loops until the page is full or a
  // read returns zero; a shorter file is refused.
  while (done < page0.size()) {
    std::size_t got = file.ReadAt(done, std::span<std::uint8_t>(page0).subspan(done));
    if (got == 0) break;
    done += got;
  }
  if (done < page0.size()) throw Error("The file is not an Access database.");
  return DecodeDatabaseHeader(page0);
}

std::unique_ptr<Database> Database::Open(std::unique_ptr<RandomAccessFile> file,
                                         const OpenOptions& options) {
  DatabaseHeader header = ReadHeader(*file);
  // The slot of an unencrypted .accdb is not a password Access asks for (older files of ours
  // left it unmasked, which reads as one).
  if (!header.is_ace && !header.password.empty() && header.password != options.password) {
    throw Error("Not a valid password.");
  }
  std::unique_ptr<PageTransform> transform;
  // An encrypted .accdb needs the file key unlocked by the password, while encoded Jet 4 pages
  // need only the database key from the header.
  if (header.Encrypted()) {
    AgileEncryptionInfo info = DecodeEncryptionInfo(header.encryption_info);
    std::optional<crypto::Bytes> key = UnlockFileKey(info, options.password);
    if (!key) throw Error("Not a valid password.");
    transform = std::make_unique<AgilePageEncryption>(info.key_data, *key, header.database_key);
  } else if (header.PagesEncoded()) {
    transform = std::make_unique<Jet4PageEncoding>(header.database_key);
  }
  auto database = std::make_unique<Database>(OpenKey{}, std::move(file), std::move(header),
                                             options.cache_pages);
  // The transform is installed before any page beyond the header is read through the cache.
  if (transform) database->cache_->SetTransform(std::move(transform));
  return database;
}

Database::Database(OpenKey, std::unique_ptr<RandomAccessFile> file, DatabaseHeader header,
                   std::size_t cache_pages)
    : file_(std::move(file)),
      header_(std::move(header)),
      cache_(std::make_unique<PageCache>(*file_, kHeaderPageSize, cache_pages)) {}

const std::vector<CatalogEntry>& Database::Catalog() {
  // The catalog is read on first use and kept until ForgetCatalog resets the flag.
  if (!catalog_loaded_) {
    catalog_ = ReadCatalog(*cache_);
    catalog_loaded_ = true;
  }
  return catalog_;
}

std::vector<std::string> Database::UserTableNames() {
  std::vector<std::string> names;
  for (const auto& entry : Catalog()) {
    if (IsUserTable(entry)) names.push_back(entry.name);
  }
  return names;
}

std::unique_ptr<Table> Database::OpenTable(std::string_view name) {
  // Opening a table goes through the same definition cache that the row writers use.
  const CatalogEntry& entry = FindTable(name);
  // Statements open their table every time they run: a copy of the kept definition spares
  // parsing it again.
  return std::make_unique<Table>(
      *cache_, definitions_.Get(*cache_, entry.DefinitionPage(), entry.properties), entry.name,
      entry.properties);
}

}  // namespace vellutab::accessdb
