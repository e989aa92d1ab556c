// Writes into arbitrary bytes taken as a database file: every user table gets a row inserted from
// its first row's values, that row updated and its last row deleted, then the transaction is
// committed to a journal in memory. A damaged file must end each statement in vellutab::Error
// (or take it); anything else escaping, and any memory error, is a finding.
//
// Seed corpus: the sample databases in ../shared/testdata/access and files `accessdb scenario`
// writes. Example:
//   build-fuzz/fuzz/accessdb/accessdb_write_fuzzer -max_len=600000 -timeout=10 corpus/ seeds/

#include <cstddef>
#include <cstdint>
#include <vector>

#include "accessdb/storage/database.h"
#include "accessdb/storage/journal.h"
#include "accessdb/storage/table.h"
#include "platform/error.h"

namespace {

using namespace vellutab::accessdb;

// One statement; a refusal is the expected end of a statement against damage.
template <typename Statement>
void Try(Statement statement) {
  try {
    statement();
  } catch (const vellutab::Error&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  try {
    MemoryJournal journal;
    OpenOptions options;
    options.cache_pages = 32;  // small, so eviction paths run too
    auto database = Database::OpenForWriting(
        std::make_unique<MemoryFile>(std::vector<std::uint8_t>(data, data + size)), journal,
        options);
    for (const auto& name : database->UserTableNames()) {
      std::vector<Value> first;
      RowPointer first_at;
      RowPointer last_at;
      Try([&] {
        auto table = database->OpenTable(name);
        for (TableCursor cursor = table->Scan(); cursor.Next();) {
          if (first.empty()) {
            first = cursor.Row();
            first_at = cursor.Position();
          }
          last_at = cursor.Position();
        }
      });
      if (first.empty()) continue;
      Try([&] { database->InsertRow(name, first); });
      Try([&] { database->UpdateRow(name, first_at, first); });
      Try([&] { database->DeleteRow(name, last_at); });
    }
    database->Commit();
  } catch (const vellutab::Error&) {
    // A clear error is the expected end of a damaged file.
  }
  return 0;
}
