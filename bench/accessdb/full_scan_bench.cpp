// Full-scan speed of the largest table among the sample databases, in rows per second: our
// cursor decoding every value, our CSV export including opening the file, and Debian's mdb-export
// on the same table in the same run (when installed).

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>

#include <benchmark/benchmark.h>

#include "accessdb/storage/database.h"
#include "accessdb/tools/csv_export.h"
#include "platform/error.h"

namespace {

using namespace vellutab::accessdb;

// What LargestTable's scan found; rows stays 0 when no sample could be read, and every benchmark
// below treats that as nothing to measure.
struct Largest {
  std::string path;
  std::string table;
  std::uint32_t rows = 0;
};

// The table with the most rows among the readable samples (encrypted and passworded skipped).
const Largest& LargestTable() {
  // The lambda runs once per process, on the first call, so every sample is opened and scanned a
  // single time however many benchmarks and ReportRows calls ask for it.
  static const Largest largest = [] {
    Largest best;
    std::filesystem::path folder = std::filesystem::path(VELLUTAB_SHARED_DIR) / "testdata/access";
    std::error_code error;
    // The error_code overload turns a missing folder into an empty loop instead of an exception,
    // which leaves best.rows at 0.
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
      std::string extension = entry.path().extension().string();
      if (extension != ".mdb" && extension != ".accdb") continue;
      // Any vellutab::Error raised while opening a file or its tables ends that file's loop, and
      // the search goes on with the next file.
      try {
        auto database = Database::Open(entry.path().string());
        for (const auto& name : database->UserTableNames()) {
          std::uint32_t rows = database->OpenTable(name)->Definition().row_count;
          // Strictly greater, so on a tie the table found first keeps its place.
          if (rows > best.rows) best = {entry.path().string(), name, rows};
        }
      } catch (const vellutab::Error&) {
      }
    }
    return best;
  }();
  return largest;
}

// rows is the total over all iterations; kIsRate divides it by the measured time, which is wall
// time here because of UseRealTime.
void ReportRows(benchmark::State& state, std::size_t rows) {
  state.counters["rows_per_second"] =
      benchmark::Counter(static_cast<double>(rows), benchmark::Counter::kIsRate);
  state.SetLabel(std::filesystem::path(LargestTable().path).filename().string() + " " +
                 LargestTable().table);
}

void BM_CursorFullScan(benchmark::State& state) {
  const Largest& largest = LargestTable();
  if (largest.rows == 0) return state.SkipWithError("no sample databases");
  // Opened once, outside the timed loop, so only the scan is measured; BM_OpenAndExportCsv times
  // the opening too.
  auto database = Database::Open(largest.path);
  auto table = database->OpenTable(largest.table);
  std::size_t rows = 0;
  for (auto _ : state) {
    // Counts the rows the cursor actually yields, not the row_count from the table definition.
    for (TableCursor cursor = table->Scan(); cursor.Next();) {
      benchmark::DoNotOptimize(cursor.Row());
      ++rows;
    }
  }
  ReportRows(state, rows);
}
BENCHMARK(BM_CursorFullScan)->UseRealTime();

void BM_OpenAndExportCsv(benchmark::State& state) {
  const Largest& largest = LargestTable();
  if (largest.rows == 0) return state.SkipWithError("no sample databases");
  std::size_t rows = 0;
  for (auto _ : state) {
    auto database = Database::Open(largest.path);
    std::ostringstream out;
    ExportCsv(*database->OpenTable(largest.table), out);
    benchmark::DoNotOptimize(out.str());
    // Adds the row_count from the definition rather than counting exported lines.
    rows += largest.rows;
  }
  ReportRows(state, rows);
}
BENCHMARK(BM_OpenAndExportCsv)->UseRealTime();

void BM_MdbExport(benchmark::State& state) {
  const Largest& largest = LargestTable();
  if (largest.rows == 0) return state.SkipWithError("no sample databases");
  // std::system runs the line in the shell; a nonzero status means the shell found no mdb-export.
  if (std::system("command -v mdb-export >/dev/null 2>&1") != 0) {
    return state.SkipWithError("mdb-export not installed");
  }
  // The path and table name are single-quoted for the shell. Output is discarded, so each
  // iteration times process start-up plus the export.
  std::string command =
      "mdb-export '" + largest.path + "' '" + largest.table + "' > /dev/null 2>&1";
  std::size_t rows = 0;
  for (auto _ : state) {
    if (std::system(command.c_str()) != 0) return state.SkipWithError("mdb-export failed");
    rows += largest.rows;
  }
  ReportRows(state, rows);
}
BENCHMARK(BM_MdbExport)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
