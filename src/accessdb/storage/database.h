#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "accessdb/storage/catalog.h"
#include "accessdb/storage/database_header.h"
#include "accessdb/storage/page_cache.h"
#include "accessdb/storage/random_access_file.h"
#include "accessdb/storage/table.h"

namespace vellutab::accessdb {

struct OpenOptions {
  // The Jet 4 database password; must match when the file has one.
  std::string password;
  // Pages kept in memory.
  std::size_t cache_pages = 4096;
};

// An open Jet 4 / ACE database, read side: header, page cache, catalog and tables. The write side
// extends this class over the same file seam and cache.
class Database {
 public:
  // Opens the file at `path` read-only. Raises Error when it cannot be read, is not a Jet 4 / ACE
  // database, is an encrypted .accdb ("... is encrypted ..."), or the password does not match
  // ("Not a valid password.").
  static std::unique_ptr<Database> Open(const std::string& path, const OpenOptions& options = {});
  // The same over any file implementation (tests: memory and fault-injecting files).
  static std::unique_ptr<Database> Open(std::unique_ptr<RandomAccessFile> file,
                                        const OpenOptions& options = {});

  // Page 0 of `file`, decoded without opening the database: no password check, and encrypted
  // files are described too. Raises Error when it is not a Jet 4 / ACE header.
  static DatabaseHeader ReadHeader(RandomAccessFile& file);

  const DatabaseHeader& Header() const { return header_; }
  PageCache& Pages() { return *cache_; }

  // Every catalog row, read once.
  const std::vector<CatalogEntry>& Catalog();

  // Names of the user tables in catalog order.
  std::vector<std::string> UserTableNames();

  // The local table of this name (ASCII case ignored), system tables included. Raises Error
  // "Table "<name>" not found." when there is none.
  std::unique_ptr<Table> OpenTable(std::string_view name);

 private:
  // Lets Open construct through make_unique while nobody else can.
  struct OpenKey {};

 public:
  Database(OpenKey, std::unique_ptr<RandomAccessFile> file, DatabaseHeader header,
           std::size_t cache_pages);

 private:
  std::unique_ptr<RandomAccessFile> file_;
  DatabaseHeader header_;
  std::unique_ptr<PageCache> cache_;
  std::vector<CatalogEntry> catalog_;
  bool catalog_loaded_ = false;
};

}  // namespace vellutab::accessdb
