// Feeds arbitrary bytes to the Access page readers as a whole database file: header, catalog,
// table definitions, rows, long values, usage maps, indexes and saved queries. Anything but
// vellutab::Error escaping, and any memory error, is a finding.
//
// Seed corpus: the sample databases in ../shared/testdata/access. Example:
//   build-fuzz/fuzz/accessdb/accessdb_fuzzer -max_len=600000 -timeout=10 corpus/ seeds/

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <vector>

#include "accessdb/storage/database.h"
#include "accessdb/storage/index_reader.h"
#include "accessdb/storage/saved_queries.h"
#include "accessdb/tools/csv_export.h"
#include "accessdb/tools/read_check.h"
#include "platform/error.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vellutab::accessdb;
  try {
    OpenOptions options;
    options.cache_pages = 32;  // small, so eviction paths run too
    auto database = Database::Open(
        std::make_unique<MemoryFile>(std::vector<std::uint8_t>(data, data + size)), options);
    ReadEverything(*database);
    for (const auto& name : database->UserTableNames()) {
      auto table = database->OpenTable(name);
      std::ostringstream out;
      ExportCsv(*table, out);
      // Seek every index for the key of its first entry, rebuilt from the decoded values.
      const auto& definition = table->Definition();
      for (const auto& index : definition.real_indexes) {
        std::vector<std::uint8_t> first;
        WalkIndex(database->Pages(), definition, index, [&](const IndexEntry& entry) {
          first = entry.key;
          return false;
        });
        try {
          auto key =
              EncodeIndexKey(definition, index,
                             DecodeIndexKey(definition, index, first, database->Header().is_ace),
                             database->Header().is_ace);
          WalkIndexFrom(database->Pages(), definition, index, key,
                        [](const IndexEntry&) { return false; });
        } catch (const vellutab::Error&) {
          // Text keys cannot be rebuilt; damaged keys end here too.
        }
      }
    }
    ReadSavedQueries(*database);
  } catch (const vellutab::Error&) {
    // A clear error is the expected end of a damaged file.
  }
  return 0;
}
