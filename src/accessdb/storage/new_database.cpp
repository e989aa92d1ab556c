/*
 * Builds a complete empty database in memory and writes it out as a new file. NewDatabaseImage
 * encodes the header page and the global usage map page by hand. It then opens that image as a
 * writable Database over a MemoryFile and a MemoryJournal, so the ordinary allocator, table
 * builder and catalog writer add the system tables, the catalog rows and their permissions. The
 * commit leaves the finished image in the memory file, which is copied out. CreateDatabaseFile
 * writes that image under a temporary name, syncs it and then moves it to the requested path.
 */
#include "accessdb/storage/new_database.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "accessdb/storage/agile_encryption.h"
#include "accessdb/storage/byte_writer.h"
#include "accessdb/storage/catalog.h"
#include "accessdb/storage/catalog_writer.h"
#include "accessdb/storage/data_page.h"
#include "accessdb/storage/database.h"
#include "accessdb/storage/journal.h"
#include "accessdb/storage/page_allocator.h"
#include "accessdb/storage/random_access_file.h"
#include "accessdb/storage/table_builder.h"
#include "accessdb/storage/usage_map.h"
#include "platform/error.h"
#include "platform/files.h"
#include "platform/text.h"

namespace vellutab::accessdb {

namespace {

// These header values are written in the header; DefinitionOf also puts the sort order and sort
// version on each text and memo column.
constexpr std::uint16_t kWesternCodePage = 1252;
constexpr std::uint16_t kGeneralSortOrder = 1033;
constexpr std::uint8_t kLegacySortVersion = 0;

// Column flags as the engine writes them on its own tables.
constexpr std::uint8_t kSysFixed = 0x13;
constexpr std::uint8_t kSysVariable = 0x12;
constexpr std::uint8_t kSysOwner = 0x32;
constexpr std::uint8_t kSysAutoNumber = 0x17;
constexpr std::uint8_t kPlainFixed = 0x03;
constexpr std::uint8_t kPlainVariable = 0x02;

// The short SIDs of a file made without a workgroup (their values vary between files).
const std::string kSidA("\x65\x8E", 2);
const std::string kSidB("\x64\x8B", 2);
const std::string kSidC("\x65\x8B", 2);
const std::string kCatalogOwner("\x65\x89", 2);

// The catalog flags of each complex-type template table.
constexpr std::uint32_t kComplexTemplateFlags = 0x80030000u;

// One column of a built-in table; memo and OLE columns are listed with length 0.
struct ColumnFacts {
  const char* name;
  ColumnType type;
  std::uint16_t length;  // bytes
  std::uint8_t flags;
};

// An index given by column names. DefinitionOf turns each one into one real index and one logical
// index that share a number.
struct IndexFacts {
  const char* name;
  std::vector<const char*> columns;
  std::uint8_t flags;
  bool primary_key;
};

struct TableFacts {
  const char* name;
  std::uint8_t table_type;
  std::uint32_t catalog_flags;
  std::vector<ColumnFacts> columns;
  std::vector<IndexFacts> indexes;
};

// The list is built once, on the first call. Its order matters, because NewDatabaseImage pairs
// entry i with the i-th page it allocated.
const std::vector<TableFacts>& CoreTables() {
  static const std::vector<TableFacts> tables = {
      {"MSysObjects",
       kSystemTableType,
       kObjectSystem,
       {{"Id", ColumnType::kLong, 4, kSysFixed},
        {"ParentId", ColumnType::kLong, 4, kSysFixed},
        {"Name", ColumnType::kText, 510, kSysVariable},
        {"Type", ColumnType::kInteger, 2, kSysFixed},
        {"DateCreate", ColumnType::kDateTime, 8, kSysFixed},
        {"DateUpdate", ColumnType::kDateTime, 8, kSysFixed},
        {"Owner", ColumnType::kBinary, 510, kSysOwner},
        {"Flags", ColumnType::kLong, 4, kSysFixed},
        {"Database", ColumnType::kMemo, 0, kSysVariable},
        {"Connect", ColumnType::kMemo, 0, kSysVariable},
        {"ForeignName", ColumnType::kText, 510, kSysVariable},
        {"RmtInfoShort", ColumnType::kBinary, 510, kSysVariable},
        {"RmtInfoLong", ColumnType::kOle, 0, kSysVariable},
        {"Lv", ColumnType::kOle, 0, kSysVariable},
        {"LvProp", ColumnType::kOle, 0, kSysVariable},
        {"LvModule", ColumnType::kOle, 0, kSysVariable},
        {"LvExtra", ColumnType::kOle, 0, kSysVariable}},
       {{"Id", {"Id"}, 0x81, true}, {"ParentIdName", {"ParentId", "Name"}, 0x81, false}}},
      {"MSysACEs",
       kSystemTableType,
       kObjectSystem,
       {{"ObjectId", ColumnType::kLong, 4, kSysFixed},
        {"SID", ColumnType::kBinary, 510, kSysOwner},
        {"ACM", ColumnType::kLong, 4, kSysFixed},
        {"FInheritable", ColumnType::kBoolean, 1, kSysFixed}},
       {{"ObjectId", {"ObjectId"}, 0x88, false}}},
      {"MSysQueries",
       kSystemTableType,
       kObjectSystem,
       {{"ObjectId", ColumnType::kLong, 4, kSysFixed},
        {"Attribute", ColumnType::kByte, 1, kSysFixed},
        {"Order", ColumnType::kBinary, 510, kSysVariable},
        {"Name1", ColumnType::kText, 510, kSysVariable},
        {"Name2", ColumnType::kText, 510, kSysVariable},
        {"Expression", ColumnType::kMemo, 0, kSysVariable},
        {"Flag", ColumnType::kInteger, 2, kSysFixed},
        {"LvExtra", ColumnType::kLong, 4, kSysFixed}},
       {{"ObjectIdAttribute", {"ObjectId", "Attribute", "Order"}, 0x81, true}}},
      {"MSysRelationships",
       kSystemTableType,
       kObjectSystem,
       {{"szRelationship", ColumnType::kText, 510, kSysVariable},
        {"grbit", ColumnType::kLong, 4, kSysFixed},
        {"ccolumn", ColumnType::kLong, 4, kSysFixed},
        {"icolumn", ColumnType::kLong, 4, kSysFixed},
        {"szObject", ColumnType::kText, 510, kSysVariable},
        {"szColumn", ColumnType::kText, 510, kSysVariable},
        {"szReferencedObject", ColumnType::kText, 510, kSysVariable},
        {"szReferencedColumn", ColumnType::kText, 510, kSysVariable}},
       {{"szObject", {"szObject"}, 0x82, false},
        {"szReferencedObject", {"szReferencedObject"}, 0x82, false},
        {"szRelationship", {"szRelationship"}, 0x82, false}}},
  };
  return tables;
}

// A complex-type template table: one column named Value, fixed or variable as `fixed` says, and no
// indexes.
TableFacts ComplexType(const char* name, ColumnType type, std::uint16_t length, bool fixed) {
  return {name,
          kUserTableType,
          kComplexTemplateFlags,
          {{"Value", type, length, fixed ? kPlainFixed : kPlainVariable}},
          {}};
}

// These tables are added only to ACE files, after the core tables, with each first page chosen by
// the table builder.
const std::vector<TableFacts>& AceTables() {
  static const std::vector<TableFacts> tables = {
      {"MSysComplexColumns",
       kUserTableType,
       kObjectSystem,
       {{"ColumnName", ColumnType::kText, 510, kSysVariable},
        {"ComplexTypeObjectID", ColumnType::kLong, 4, kSysFixed},
        {"FlatTableID", ColumnType::kLong, 4, kSysFixed},
        {"ConceptualTableID", ColumnType::kLong, 4, kSysFixed},
        {"ComplexID", ColumnType::kLong, 4, kSysAutoNumber}},
       {{"IdxConceptualTableID", {"ConceptualTableID"}, 0x8A, false},
        {"IdxFlatTableID", {"FlatTableID"}, 0x8A, false},
        {"IdxID", {"ComplexID"}, 0x8B, true}}},
      ComplexType("MSysComplexType_UnsignedByte", ColumnType::kByte, 1, true),
      ComplexType("MSysComplexType_Short", ColumnType::kInteger, 2, true),
      ComplexType("MSysComplexType_Long", ColumnType::kLong, 4, true),
      ComplexType("MSysComplexType_IEEESingle", ColumnType::kSingle, 4, true),
      ComplexType("MSysComplexType_IEEEDouble", ColumnType::kDouble, 8, true),
      ComplexType("MSysComplexType_GUID", ColumnType::kGuid, 16, true),
      ComplexType("MSysComplexType_Decimal", ColumnType::kDecimal, 17, false),
      ComplexType("MSysComplexType_Text", ColumnType::kText, 510, false),
      {"MSysComplexType_Attachment",
       kUserTableType,
       kComplexTemplateFlags,
       {{"FileURL", ColumnType::kMemo, 0, kPlainVariable},
        {"FileName", ColumnType::kText, 510, kPlainVariable},
        {"FileType", ColumnType::kText, 510, kPlainVariable},
        {"FileData", ColumnType::kOle, 0, kPlainVariable},
        {"FileTimeStamp", ColumnType::kDateTime, 8, kPlainFixed},
        {"FileFlags", ColumnType::kLong, 4, kPlainFixed}},
       {}},
  };
  return tables;
}

TableDefinition DefinitionOf(const TableFacts& facts) {
  TableDefinition table;
  table.table_type = facts.table_type;
  table.autonumber_increment = 1;
  for (std::size_t i = 0; i < facts.columns.size(); ++i) {
    const ColumnFacts& fact = facts.columns[i];
    ColumnDefinition column;
    column.name = fact.name;
    column.type = fact.type;
    // Columns are numbered by their position in the list.
    column.number = static_cast<std::uint16_t>(i);
    column.length = fact.length;
    column.flags = fact.flags;
    if (fact.type == ColumnType::kText || fact.type == ColumnType::kMemo) {
      column.sort_order = kGeneralSortOrder;
      column.sort_version = kLegacySortVersion;
    }
    if (fact.type == ColumnType::kDecimal) column.precision = 18;
    table.columns.push_back(column);
  }
  // Column layout runs before the indexes are built, and the indexes refer to columns by the
  // numbers set above.
  LayOutColumns(table);
  for (std::size_t i = 0; i < facts.indexes.size(); ++i) {
    const IndexFacts& fact = facts.indexes[i];
    RealIndexDefinition real;
    real.number = static_cast<std::uint32_t>(i);
    // Index columns are matched by name; a name with no matching column adds nothing to the index.
    for (const char* name : fact.columns) {
      for (const auto& column : table.columns) {
        if (column.name == name) real.columns.push_back({column.number, true});
      }
    }
    real.flags = fact.flags;
    table.real_indexes.push_back(real);
    LogicalIndexDefinition logical;
    logical.name = fact.name;
    logical.number = static_cast<std::uint32_t>(i);
    // Real index i and logical index i refer to each other one to one.
    logical.real_index = static_cast<std::uint32_t>(i);
    logical.kind = fact.primary_key ? IndexKind::kPrimaryKey : IndexKind::kNormal;
    table.logical_indexes.push_back(logical);
  }
  return table;
}

// Page 1: the global map (a set bit = free page; pages 0 and 1 in use, every other page of its
// 512-page window free) and a second, empty inline map, as engine-made files have.
std::vector<std::uint8_t> GlobalMapPage() {
  Page page;
  page.number = kGlobalMapPage;
  page.bytes.assign(kHeaderPageSize, 0);
  StartDataPage(page, 1);
  // Every byte starts at 0xFF, meaning free. The first byte is the map type, and the four bytes at
  // kInlineMapStartOffset are zeroed. The 64 bitmap bytes cover 64 * 8 = 512 pages.
  std::vector<std::uint8_t> global(kInlineMapBitmapOffset + 64, 0xFF);
  global[0] = kInlineMap;
  std::fill_n(global.begin() + kInlineMapStartOffset, 4, std::uint8_t{0});
  // 0xFC leaves only bits 0 and 1 clear.
  global[kInlineMapBitmapOffset] = 0xFC;  // pages 0 and 1
  PlaceRow(page, global);
  std::vector<std::uint8_t> spare(kInlineMapBitmapOffset + 64, 0);
  // The second row is all zero bytes.
  PlaceRow(page, spare);
  return page.bytes;
}

void AddTable(PageCache& cache, const TableFacts& facts, std::optional<PageNumber> page,
              double created, std::vector<NewCatalogObject>& objects) {
  TableDefinition table = DefinitionOf(facts);
  CreateTablePages(cache, table, page);
  // The table's first page serves as its catalog object id, with the Tables container as its
  // parent.
  objects.push_back({static_cast<std::int32_t>(table.page),
                     kTablesContainerId,
                     facts.name,
                     static_cast<std::int16_t>(ObjectType::kTable),
                     facts.catalog_flags,
                     kCatalogOwner,
                     created,
                     {}});
}

// A random non-zero database key: it marks the file as encrypted and varies each page's IV.
std::uint32_t NewDatabaseKey() {
  std::uint32_t key = 0;
  // The draw repeats until the four random bytes are not all zero.
  while (key == 0) {
    crypto::Bytes bytes = crypto::RandomBytes(4);
    key = static_cast<std::uint32_t>(GetU16(bytes, 0)) |
          static_cast<std::uint32_t>(GetU16(bytes, 2)) << 16;
  }
  return key;
}

}  // namespace

FileFormat FormatForPath(const std::string& path) {
  // Searching for either '.' or '/' means a dot inside a folder name does not count: "x.accdb/db"
  // gives Jet 4, and so does a path with no dot at all.
  std::size_t dot = path.find_last_of("./");
  bool accdb =
      dot != std::string::npos && path[dot] == '.' && text::SameText(path.substr(dot), ".accdb");
  return accdb ? FileFormat::kAce12 : FileFormat::kJet4;
}

std::vector<std::uint8_t> NewDatabaseImage(const NewDatabaseOptions& options) {
  if (options.format != FileFormat::kJet4 && options.format != FileFormat::kAce12) {
    throw Error("New databases can be made in the Jet 4 (.mdb) and Access 2007 (.accdb) formats.");
  }
  const bool ace = options.format == FileFormat::kAce12;
  // Page encryption is used only for ACE files with a password; a Jet 4 password goes into the
  // header instead.
  const bool encrypted = ace && !options.password.empty();
  const double created = NowAsOleDate();
  DatabaseHeader header;
  // Access 2010 and later mark a file they encrypt this way as ACE 14, so that Access 2007, which
  // cannot decrypt it, does not try; the rest of the file stays as Access 2007 has it.
  header.format = encrypted ? FileFormat::kAce14 : options.format;
  header.is_ace = ace;
  header.code_page = kWesternCodePage;
  header.sort_order = kGeneralSortOrder;
  header.sort_version = kLegacySortVersion;
  header.creation_date = created;
  std::unique_ptr<PageTransform> encryption;
  if (encrypted) {
    NewAgileEncryption made = MakeAgileEncryption(options.password);
    header.database_key = NewDatabaseKey();
    header.encryption_info = EncodeEncryptionInfo(made.info);
    encryption = std::make_unique<AgilePageEncryption>(made.info.key_data, made.file_key,
                                                       header.database_key);
  } else {
    header.password = options.password;
  }
  std::vector<std::uint8_t> image = EncodeDatabaseHeader(header);
  std::vector<std::uint8_t> global = GlobalMapPage();
  // The map page is appended directly rather than through the cache, so it is encrypted here; the
  // header page is not passed through the transform.
  if (encryption) encryption->Encode(kGlobalMapPage, global);
  image.insert(image.end(), global.begin(), global.end());

  auto file = std::make_unique<MemoryFile>(std::move(image));
  // The reference is taken before `file` is moved into the Database, so the finished bytes can be
  // read back after the commit.
  MemoryFile& memory = *file;
  MemoryJournal journal;
  auto database = Database::OpenForWriting(std::move(file), journal, {options.password});
  PageCache& cache = database->Pages();

  // The core tables' definitions sit on pages 2-5, where every reader looks for them.
  std::vector<PageNumber> core_pages;
  // One page is allocated for each core table, before any other allocation.
  for (std::size_t i = 0; i < CoreTables().size(); ++i) {
    core_pages.push_back(AllocatePage(cache).number);
  }
  // The containers and the database object come first; AddTable appends one entry for each table
  // after them.
  std::vector<NewCatalogObject> objects = {
      {kTablesContainerId,
       kRootContainerId,
       "Tables",
       static_cast<std::int16_t>(ObjectType::kContainer),
       kObjectSystem,
       kCatalogOwner,
       created,
       {}},
      {kDatabasesContainerId,
       kRootContainerId,
       "Databases",
       static_cast<std::int16_t>(ObjectType::kContainer),
       kObjectSystem,
       kCatalogOwner,
       created,
       {}},
      {kRelationshipsContainerId,
       kRootContainerId,
       "Relationships",
       static_cast<std::int16_t>(ObjectType::kContainer),
       kObjectSystem,
       kCatalogOwner,
       created,
       {}},
      {kDatabaseObjectId,
       kDatabasesContainerId,
       "MSysDb",
       static_cast<std::int16_t>(ObjectType::kDatabase),
       kObjectSystem,
       kSidB,
       created,
       {}},
  };
  // Core table i is built on core_pages[i].
  for (std::size_t i = 0; i < CoreTables().size(); ++i)
    AddTable(cache, CoreTables()[i], core_pages[i], created, objects);
  if (ace) {
    for (const auto& facts : AceTables())
      AddTable(cache, facts, std::nullopt, created, objects);
  }

  // Permissions as an engine-made file holds them; system tables get their read rights.
  std::vector<AccessControlEntry> permissions = {
      {kTablesContainerId, kSidA, 0xF00FE, true},
      {kTablesContainerId, kSidB, 0x60001, false},
      {kTablesContainerId, kSidC, 0xFFEFF, true},
      {kRelationshipsContainerId, kSidA, 0xF00FE, true},
      {kRelationshipsContainerId, kSidB, 0x60001, false},
      {kRelationshipsContainerId, kSidC, 0xFFFFF, true},
      {kDatabasesContainerId, kSidB, 0x60000, false},
      {kDatabaseObjectId, kSidB, 0x6000E, false},
      {kDatabaseObjectId, kSidC, 0xE, false},
  };
  // Every table object, core or ACE, gets two permission entries, and MSysRelationships gets a
  // different right for kSidB.
  for (const auto& object : objects) {
    if (object.type != static_cast<std::int16_t>(ObjectType::kTable)) continue;
    bool relationships = object.name == "MSysRelationships";
    permissions.push_back({object.id, kSidB, relationships ? 0xE0000 : 0x60000, false});
    permissions.push_back({object.id, kSidC, 0x14, false});
  }
  AddCatalogRows(cache, ace, objects, permissions);
  database->Commit();
  // The bytes are read only after Commit, so the returned image holds the committed tables.
  return memory.Content();  // a copy: the database owns the memory file
}

void CreateDatabaseFile(const std::string& path, const NewDatabaseOptions& options) {
  // The image is built before the filesystem is touched, so a failure while building it leaves
  // nothing on disk.
  std::vector<std::uint8_t> image = NewDatabaseImage(options);
  struct stat existing {};
  if (::stat(path.c_str(), &existing) == 0) {
    throw Error("The file \"" + path + "\" already exists.");
  }
  // The process id keeps concurrent creators from sharing one temporary name, and O_EXCL fails
  // rather than reuse a file that already exists.
  std::string temporary = path + ".creating-" + std::to_string(::getpid());
  int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) throw Error("Cannot create the database: " + files::IoErrorText(temporary));
  std::size_t done = 0;
  bool ok = true;
  // The loop is needed because write may store fewer bytes than asked. EINTR retries the call, and
  // a zero or negative result stops the loop with ok false.
  while (ok && done < image.size()) {
    ssize_t wrote = ::write(fd, image.data() + done, image.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    ok = wrote > 0;
    if (ok) done += static_cast<std::size_t>(wrote);
  }
  // The data is synced before the move, so its content reaches the disk before the file takes its
  // final name.
  std::string error = ok && ::fsync(fd) == 0 ? "" : files::IoErrorText(temporary);
  ::close(fd);
  // Any message that is not empty counts as a failure, whether it came from writing, syncing or
  // the move.
  if (error.empty()) error = files::MoveFileNoReplace(temporary, path);
  if (!error.empty()) {
    // On every failure the temporary file is deleted before the error is raised.
    files::DeleteFileQuietly(temporary);
    throw Error("Cannot create the database \"" + path + "\": " + error);
  }
}

}  // namespace vellutab::accessdb
