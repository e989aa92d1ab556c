// Insert speed through the storage API: a new engine-made database, one table of ten columns of
// mixed types, a commit every 1000 rows; without indexes, and with a Long primary key and a
// Text(20) index. Reports rows per second (wall clock: the syncs of every commit count) and the
// peak resident memory.

#include <filesystem>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/resource.h>

#include "accessdb/storage/database.h"
#include "accessdb/storage/new_database.h"

namespace {

using namespace vellutab::accessdb;

// Sets every field whatever the kind; callers pass the payload in integer, real or bytes and zeros
// in the rest.
Value Make(ValueKind kind, std::int64_t integer, double real, std::string bytes = {}) {
  Value value;
  value.kind = kind;
  value.integer = integer;
  value.real = real;
  value.bytes = std::move(bytes);
  return value;
}

// The ten columns line up, position by position, with the values Row builds; with `indexed`, one
// index named PrimaryKey on Id and one on Code are added.
TableSpec LoadTable(bool indexed) {
  TableSpec request{"Load",
                    {{"Id", ColumnType::kLong},
                     {"Name", ColumnType::kText, 50},
                     {"Amount", ColumnType::kDouble},
                     {"Placed", ColumnType::kDateTime},
                     {"Price", ColumnType::kCurrency},
                     {"Paid", ColumnType::kBoolean},
                     {"Qty", ColumnType::kInteger},
                     {"Code", ColumnType::kText, 20},
                     {"Ratio", ColumnType::kSingle},
                     {"Note", ColumnType::kText, 100}},
                    {}};
  if (indexed) {
    request.indexes = {{"PrimaryKey", {"Id"}, {}, true, true},
                       {"Code", {"Code"}, {}, false, false}};
  }
  return request;
}

// For i = 3: Id 3, Name "name 3", Amount 3.75, Price 300, Paid 1, Qty 3, Code "C23757" (3 x 7919 =
// 23757, below 100003) and a Note of 3 'n's.
std::vector<Value> Row(int i) {
  return {Make(ValueKind::kInteger, i, 0),
          Make(ValueKind::kText, 0, 0, "name " + std::to_string(i)),
          Make(ValueKind::kDouble, 0, i * 1.25),
          Make(ValueKind::kDateTime, 0, 43894.43090277778 + i / 1440.0),
          Make(ValueKind::kCurrency, i * 100, 0),
          Make(ValueKind::kBoolean, i % 2, 0),
          Make(ValueKind::kInteger, i % 30000, 0),
          Make(ValueKind::kText, 0, 0, "C" + std::to_string((i * 7919) % 100003)),
          Make(ValueKind::kSingle, 0, 0.5),
          Make(ValueKind::kText, 0, 0, std::string(static_cast<std::size_t>(i % 60), 'n'))};
}

void BM_InsertRowsCommitEvery1000(benchmark::State& state) {
  // mkdtemp replaces the trailing XXXXXX in place, so it needs the writable buffer data() gives.
  std::string folder = (std::filesystem::temp_directory_path() / "accessdb-XXXXXX").string();
  if (::mkdtemp(folder.data()) == nullptr) return state.SkipWithError("no temporary folder");
  const auto rows = static_cast<int>(state.range(0));
  const bool indexed = state.range(1) != 0;
  // A thousand rows built ahead and reused in turn, so building values stays out of the timed
  // loop.
  std::vector<std::vector<Value>> data;
  for (int i = 0; i < 1000; ++i)
    data.push_back(Row(i));
  int round = 0;
  double exposed_ms = 0;
  int commits = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // A new file name each round, so no leftover from an earlier iteration is reopened.
    const std::string path = folder + "/insert" + std::to_string(++round) + ".mdb";
    CreateDatabaseFile(path, {FileFormat::kJet4, ""});
    {
      auto database = Database::OpenForWriting(path);
      database->CreateTable(LoadTable(indexed));
      database->Commit();
    }
    state.ResumeTiming();
    // Reopened after the inner scope closed the creating handle; only this open, the inserts and
    // the commits are timed.
    auto database = Database::OpenForWriting(path);
    for (int i = 0; i < rows; ++i) {
      std::vector<Value>& row = data[static_cast<std::size_t>(i % 1000)];
      // Rows repeat every 1000, so Id and Code are overwritten with i: row 1500 uses data[500] but
      // gets Id 1500 and Code "C1500".
      row[0].integer = i;  // keys stay unique
      row[7].bytes = "C" + std::to_string(i);
      database->InsertRow("Load", row);
      // Commits after rows 999, 1999 and so on: 100 commits for 100,000 rows. Only these commits
      // add to the exposure average; the final one below does not.
      if (i % 1000 == 999) {
        database->Commit();
        exposed_ms += database->Pages().LastCommitExposureMs();
        ++commits;
      }
    }
    database->Commit();
    // Closing and deleting the file are left out of the timing.
    state.PauseTiming();
    database.reset();
    std::filesystem::remove(path);
    state.ResumeTiming();
  }
  state.counters["rows_per_second"] =
      benchmark::Counter(static_cast<double>(rows) * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate);
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  // ru_maxrss is in kilobytes on Linux, so dividing by 1024 gives megabytes. It is this process's
  // peak so far, which includes any benchmark that ran earlier.
  state.counters["peak_rss_mb"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
  // How long a crash would leave the file needing its journal, per commit of 1,000 rows.
  state.counters["inconsistent_ms_per_commit"] = commits > 0 ? exposed_ms / commits : 0;
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_InsertRowsCommitEvery1000)
    ->ArgNames({"rows", "indexed"})
    ->Args({100000, 0})
    ->Args({1000000, 0})
    ->Args({100000, 1})
    ->Args({1000000, 1})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
