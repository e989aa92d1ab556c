#pragma once

#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "accessdb/storage/catalog.h"
#include "accessdb/storage/database_header.h"
#include "accessdb/storage/journal.h"
#include "accessdb/storage/page_cache.h"
#include "accessdb/storage/random_access_file.h"
#include "accessdb/storage/table.h"
#include "accessdb/storage/table_definition_cache.h"
#include "accessdb/storage/table_spec.h"

namespace vellutab::accessdb {

struct OpenOptions {
  // The database password (UTF-8); must match when the file has one. For an encrypted .accdb it
  // is the key to the file.
  std::string password;
  // Pages kept in memory.
  std::size_t cache_pages = 4096;
  // Writers: the most bytes the file may grow to. A row or table that would need more is refused
  // (see PageCache::Append) and the file stays one Access opens. Lowered by tests.
  std::uint64_t max_file_size = kAccessFileSizeLimit;
};

// An open Jet 4 / ACE database, read side: header, page cache, catalog and tables. The write side
// extends this class over the same file seam and cache.
class Database {
 public:
  // Opens the file at `path` read-only; an encrypted .accdb is decrypted page by page with the
  // password. Raises Error when it cannot be read, is not a Jet 4 / ACE database, the password
  // does not match ("Not a valid password."), an .accdb is encrypted in a way not supported ("The
  // database's encryption cannot be opened: ..."), a writer has it open ("... is in use by another
  // program."). A journal left by a crashed writer is rolled back first when the file and its
  // folder can be written and no other reader has the file open; otherwise the database is read
  // through it as of its last commit (ReadsThroughJournal).
  static std::unique_ptr<Database> Open(const std::string& path, const OpenOptions& options = {});
  // Opens the file at `path` for reading and writing, locked exclusively until the object goes.
  // A journal left by a crashed writer is rolled back first. Raises as Open does.
  static std::unique_ptr<Database> OpenForWriting(const std::string& path,
                                                  const OpenOptions& options = {});
  // The same over any file and journal (tests); the journal is not owned and must outlive the
  // database.
  static std::unique_ptr<Database> OpenForWriting(std::unique_ptr<RandomAccessFile> file,
                                                  JournalLocation& journal,
                                                  const OpenOptions& options = {});
  // The same over any file implementation (tests: memory and fault-injecting files).
  static std::unique_ptr<Database> Open(std::unique_ptr<RandomAccessFile> file,
                                        const OpenOptions& options = {});

  // Page 0 of `file`, decoded without opening the database: no password check, and encrypted
  // files are described too. Raises Error when it is not a Jet 4 / ACE header.
  static DatabaseHeader ReadHeader(RandomAccessFile& file);

  const DatabaseHeader& Header() const { return header_; }
  PageCache& Pages() { return *cache_; }

  bool Writable() const { return journal_ != nullptr; }
  // True once a write was refused for taking the file past OpenOptions::max_file_size.
  bool SizeLimitReached() const { return cache_->SizeLimitReached(); }
  // True when a crashed writer's journal could not be rolled back (a read-only file or folder, or
  // other readers holding the file) and the database is read as of its last commit through it.
  bool ReadsThroughJournal() const { return read_through_journal_; }
  // Ends the transaction: every page changed since the last Commit or Rollback becomes part of
  // the file, crash-safely (see PageCache::Commit). Raises Error on a read-only database and on
  // failure, after which the changes are gone and the file is as before. With kWithNextCommit
  // the commit is durable once the next Commit or Rollback returns, and a database opened for
  // writing by path writes it in the background meanwhile (see PageCache::Commit).
  void Commit(PageCache::Durability durability = PageCache::Durability::kNow);
  // Ends the transaction, forgetting its changes; earlier commits are durable when it returns.
  // Raises Error when the commit before, written in the background, failed: its changes are gone
  // too. Destroying the database does the same, without reporting such a failure.
  void Rollback();

  // Adds a row to the user table `table` (see InsertRow in row_writer.h) within the open
  // transaction, as one statement: a row that fails changes nothing and does not end the
  // transaction. Raises Error on a read-only database, an unknown table and whatever InsertRow
  // refuses.
  RowPointer InsertRow(std::string_view table, std::span<const Value> values);
  // Deletes the row of user table `table` at `row` (see DeleteRow in row_writer.h).
  void DeleteRow(std::string_view table, RowPointer row);
  // Replaces the values of the row of user table `table` at `row` (see UpdateRow in row_writer.h).
  void UpdateRow(std::string_view table, RowPointer row, std::span<const Value> values);

  // Creates the user table `request` describes (see DefineUserTable in table_builder.h for what is
  // refused) with its catalog and permission rows, as one statement of the open transaction.
  // NOT NULL columns get the Required property, which InsertRow and UpdateRow enforce.
  // Raises Error on a read-only database and when a table or query of that name exists ("Table
  // "<name>" already exists.").
  void CreateTable(const TableSpec& request);
  // Removes the user table `name`: its pages are given back and its catalog and permission rows
  // removed, as one statement. Raises Error for an unknown or system table.
  void DropTable(std::string_view name);

  // Adds the index `request` describes to user table `table` and fills it from the table's rows, as
  // one statement. Raises Error as DefineIndex (table_builder.h) does and, with nothing changed,
  // when the rows hold a key twice for a unique index or a null for a primary key.
  void CreateIndex(std::string_view table, const IndexSpec& request);
  // Removes the index `name` of table `table`, as one statement. Raises Error "Index "<name>"
  // not found in table "<table>"." when there is none.
  void DropIndex(std::string_view table, std::string_view name);

  // Every catalog row, read once.
  const std::vector<CatalogEntry>& Catalog();

  // Names of the user tables in catalog order.
  std::vector<std::string> UserTableNames();

  // The local table of this name (ASCII case ignored), system tables included. Raises Error
  // "Table "<name>" not found." when there is none.
  std::unique_ptr<Table> OpenTable(std::string_view name);

 private:
  // Runs one row operation atomically: when it raises, its page changes are undone and the
  // transaction goes on. Raises Error on a read-only database.
  void RunStatement(const std::function<void()>& statement);

  // Runs a statement that changes the catalog; the cached catalog is dropped either way.
  void RunCatalogStatement(const std::function<void()>& statement);
  void ForgetCatalog();

  // Per column position of the table, its name when its Required property is set (empty
  // otherwise); read once per table.
  const std::vector<std::string>& RequiredColumns(const CatalogEntry& entry);
  // Raises "Table "<t>": column "<c>" cannot be empty." for a null in a Required column.
  void CheckRequired(const CatalogEntry& entry, std::span<const Value> values);

  // The catalog entry of the table `name`; raises Error "Table "<name>" not found.".
  const CatalogEntry& FindTable(std::string_view name);

  // Lets Open construct through make_unique while nobody else can.
  struct OpenKey {};

 public:
  Database(OpenKey, std::unique_ptr<RandomAccessFile> file, DatabaseHeader header,
           std::size_t cache_pages);

 private:
  std::unique_ptr<RandomAccessFile> file_;
  DatabaseHeader header_;
  // Before the cache: the cache waits for a commit it still writes to both when it goes.
  std::unique_ptr<JournalLocation> owned_journal_;
  std::unique_ptr<PageCache> cache_;
  JournalLocation* journal_ = nullptr;
  bool read_through_journal_ = false;
  std::vector<CatalogEntry> catalog_;
  bool catalog_loaded_ = false;
  std::map<PageNumber, std::vector<std::string>> required_columns_;
  TableDefinitionCache definitions_;  // of the tables rows are written to
};

}  // namespace vellutab::accessdb
