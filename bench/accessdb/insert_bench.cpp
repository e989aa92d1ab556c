// Insert speed through the storage API into a table without indexes (a copy of the sample
// queryTestV2003.mdb, table Table1: three Text(50) columns), committing every 1000 rows, in rows
// per second (wall clock: the syncs of every commit count) with the peak resident memory.

#include <filesystem>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/resource.h>

#include "accessdb/storage/database.h"
#include "platform/error.h"

namespace {

using namespace vellutab::accessdb;

Value Text(std::string text) {
  Value value;
  value.kind = ValueKind::kText;
  value.bytes = std::move(text);
  return value;
}

void BM_InsertRowsCommitEvery1000(benchmark::State& state) {
  const auto sample =
      std::filesystem::path(VELLUTAB_SHARED_DIR) / "testdata/access/queryTestV2003.mdb";
  if (!std::filesystem::exists(sample)) return state.SkipWithError("sample absent");
  std::string pattern = (std::filesystem::temp_directory_path() / "accessdb-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) return state.SkipWithError("no temporary folder");
  const std::string path = pattern + "/insert.mdb";
  const auto rows = static_cast<int>(state.range(0));
  std::vector<std::vector<Value>> data;
  for (int i = 0; i < 1000; ++i)
    data.push_back({Text("row " + std::to_string(i)), Text(std::string(i % 40, 'x')), Value{}});

  for (auto _ : state) {
    state.PauseTiming();
    std::filesystem::copy_file(sample, path, std::filesystem::copy_options::overwrite_existing);
    state.ResumeTiming();
    auto database = Database::OpenForWriting(path);
    for (int i = 0; i < rows; ++i) {
      database->InsertRow("Table1", data[static_cast<std::size_t>(i % 1000)]);
      if (i % 1000 == 999) database->Commit();
    }
    database->Commit();
  }
  state.counters["rows_per_second"] =
      benchmark::Counter(static_cast<double>(rows) * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate);
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  state.counters["peak_rss_mb"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
  std::filesystem::remove_all(pattern);
}
BENCHMARK(BM_InsertRowsCommitEvery1000)
    ->Arg(5000)
    ->Arg(100000)
    ->Arg(1000000)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
