// Loading a generated .xls of 65,535 rows x 10 columns and reading every display text, as the
// Excel reader does; the counters report the process's peak resident memory.

#include <cstdint>
#include <string>

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include "excel/native/native_excel_object.h"
#include "workbook_fixture.h"

namespace {

using vellutab::testing_fixture::BiffWriter;
using vellutab::testing_fixture::Bytes;

// Row numbers run 0..65534 and are cast to std::uint16_t, so they fit without wrapping.
constexpr int kRows = 65535;

// Seven RK numbers, one dated NUMBER and two shared strings per row.
const std::string& BigWorkbook() {
  // The lambda runs once per process, so both benchmarks read the same file and neither times the
  // build.
  static const std::string path = [] {
    std::vector<std::string> strings;
    for (int i = 0; i < 1000; ++i)
      strings.push_back("customer " + std::to_string(i));
    BiffWriter globals;
    globals.Bof(0x0005).Xf(0).Xf(14).Xf(4).BoundSheet("Data").Sst(strings).Eof();
    BiffWriter sheet;
    sheet.Bof(0x0010);
    for (int r = 0; r < kRows; ++r) {
      const auto row = static_cast<std::uint16_t>(r);
      std::vector<std::uint32_t> rks;
      for (int c = 0; c < 7; ++c) {
        // Each value is r*7+c shifted past two low flag bits: r=1, c=3 gives (10<<2)|2|1 = 43.
        rks.push_back((static_cast<std::uint32_t>(r * 7 + c) << 2) | 2 | (c % 2));
      }
      // The number is 40000 plus r%3000 plus 0.25: r=3001 gives 40001.25.
      sheet.MulRk(row, 0, rks, 2).Number(row, 7, 40000 + r % 3000 + 0.25, 1);
      // Shared-string indices stay in 0..999, within the 1000 strings written to the SST above.
      sheet.LabelSst(row, 8, static_cast<std::uint32_t>(r % 1000));
      sheet.LabelSst(row, 9, static_cast<std::uint32_t>((r * 7) % 1000));
    }
    sheet.Eof();
    Bytes stream = globals.Data();
    // The globals stream comes first, followed by the sheet stream.
    stream.insert(stream.end(), sheet.Data().begin(), sheet.Data().end());
    return vellutab::testing_fixture::WriteTempFile(
        "bench_65535x10.xls", vellutab::testing_fixture::CompoundFile(stream));
  }();
  // A static remover is destroyed at process exit, after every benchmark has used the path.
  static const vellutab::testing_fixture::TempFileRemover remover{path};
  return path;
}

double PeakMegabytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  // ru_maxrss is taken as kilobytes, so dividing by 1024 gives megabytes.
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void BM_LoadXls(benchmark::State& state) {
  static const vellutab::LocaleSettings locale = *vellutab::BuiltInLocale("en-US");
  const std::string& path = BigWorkbook();
  for (auto _ : state) {
    // The book is built inside the loop, so every iteration pays for a full load and frees it
    // again.
    vellutab::TNativeExcelObject book(locale);
    book.Load(path);
    benchmark::DoNotOptimize(book.TotalRowCount());
  }
  // This is the peak of the whole process, so it includes building the workbook and any earlier
  // benchmark.
  state.counters["peak_MB"] = PeakMegabytes();
}
BENCHMARK(BM_LoadXls)->Unit(benchmark::kMillisecond);

void BM_LoadXlsAndReadDisplayTexts(benchmark::State& state) {
  static const vellutab::LocaleSettings locale = *vellutab::BuiltInLocale("en-US");
  const std::string& path = BigWorkbook();
  for (auto _ : state) {
    vellutab::TNativeExcelObject book(locale);
    book.Load(path);
    book.SelectSheet(0);
    std::size_t bytes = 0;
    // Rows and columns are 1-based here: 1..CurrentRowCount by 1..10.
    for (int row = 1; row <= book.CurrentRowCount(); ++row) {
      for (int col = 1; col <= 10; ++col)
        bytes += book.CellDisplayText(row, col).size();
    }
    benchmark::DoNotOptimize(bytes);
  }
  state.counters["peak_MB"] = PeakMegabytes();
}
BENCHMARK(BM_LoadXlsAndReadDisplayTexts)->Unit(benchmark::kMillisecond);

}  // namespace
