// Opening the load benchmarks' workbook (1,000,000 rows x 10 columns written by python3-xlsxwriter)
// and reading every display text or every value text through the view call, as the record reader
// does, measured against zlib merely inflating its worksheet part in the same process. Each figure
// is the best of three runs. The counters report the inflate time, the ratios to it (CPU seconds
// of every thread, and wall-clock seconds: the reader inflates on a second thread while it parses)
// and the process's peak resident memory. The goal for reading every cell: a wall ratio of 2.0.
//
// VELLUTAB_BENCH_ROWS sets another row count (a smaller workbook suits a profiler run).

#include <algorithm>
#include <cstdlib>
#include <string>

#include <benchmark/benchmark.h>

#include "excel/native/native_excel_object.h"
#include "excel/native/values_excel_object.h"
#include "load_workbook.h"

namespace {

using namespace vellutab::bench;

int RowCount() {
  const char* rows = std::getenv("VELLUTAB_BENCH_ROWS");
  const int count = rows != nullptr ? std::atoi(rows) : 0;
  return count > 0 ? count : 1'000'000;
}

constexpr int kColumns = 10;

// Opens the workbook with `Book` and reads every cell's text as the record reader does.
template <typename Book>
void OpenXlsxAndReadTexts(benchmark::State& state) {
  static const vellutab::LocaleSettings locale = *vellutab::BuiltInLocale("en-US");
  const std::string path = LoadWorkbook(RowCount());
  if (path.empty()) {
    state.SkipWithError("python3-xlsxwriter is needed to write the workbook");
    return;
  }
  const double inflate = InflateSeconds(path);
  // The best of the iterations, as for the inflate time: a shared machine only ever adds time.
  double open_seconds = 1e300;
  double total_seconds = 1e300;
  double open_wall = 1e300;
  double total_wall = 1e300;
  for (auto _ : state) {
    const double start = CpuSeconds();
    const double start_wall = WallSeconds();
    Book book(locale);
    book.Load(path);
    book.SelectSheet(0);
    open_seconds = std::min(open_seconds, CpuSeconds() - start);
    open_wall = std::min(open_wall, WallSeconds() - start_wall);
    std::size_t bytes = 0;
    const int rows = book.CurrentRowCount();  // a lookup by sheet name: once, not per row
    for (int row = 1; row <= rows; ++row) {
      for (int col = 1; col <= kColumns; ++col)
        bytes += book.CellDisplayTextView(row, col).size();
    }
    benchmark::DoNotOptimize(bytes);
    total_seconds = std::min(total_seconds, CpuSeconds() - start);
    total_wall = std::min(total_wall, WallSeconds() - start_wall);
  }
  state.counters["inflate_s"] = inflate;
  state.counters["open_s"] = open_seconds;
  state.counters["open_and_read_s"] = total_seconds;
  state.counters["open_ratio"] = open_seconds / inflate;
  state.counters["read_ratio"] = total_seconds / inflate;
  state.counters["read_wall_ratio"] = total_wall / inflate;
  state.counters["peak_MB"] = PeakMegabytes();
}

// The display texts, and the value texts the program reads first.
void BM_OpenXlsxAndReadDisplayTexts(benchmark::State& state) {
  OpenXlsxAndReadTexts<vellutab::TNativeExcelObject>(state);
}
void BM_OpenXlsxAndReadValueTexts(benchmark::State& state) {
  OpenXlsxAndReadTexts<vellutab::TValuesExcelObject>(state);
}
BENCHMARK(BM_OpenXlsxAndReadDisplayTexts)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_OpenXlsxAndReadValueTexts)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
