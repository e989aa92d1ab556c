// Cost per value of the work a load does for every cell of a date or number column.
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "valueparse/access_date_format_parser.h"
#include "valueparse/date_format_detector.h"
#include "valueparse/number_format_parser.h"

namespace vellutab {
namespace {

// A column of distinct values of one format, cycled through by the benchmark loop.
std::vector<std::string> Column(const char* pattern, int count) {
  // Each pattern takes five ints: year 2000..2024, month 1..12, day 1..28, hour and minute. For
  // example, i=30 gives 2005, 7, 3, 6 and 30.
  std::vector<std::string> values;
  // snprintf truncates anything longer than 63 characters; the patterns used here stay well below
  // that.
  char buffer[64];
  for (int i = 0; i < count; ++i) {
    std::snprintf(buffer, sizeof buffer, pattern, 2000 + i % 25, 1 + i % 12, 1 + i % 28, i % 24,
                  i % 60);
    values.emplace_back(buffer);
  }
  return values;
}

const std::vector<std::string>& IsoDates() {
  // Static, so the 1000 strings are built once per process and never inside a timed loop.
  static const auto values = Column("%04d-%02d-%02d %02d:%02d:00", 1000);
  return values;
}

const std::vector<std::string>& ExcelNumbers() {
  static const std::vector<std::string> values = [] {
    std::vector<std::string> v;
    for (int i = 0; i < 1000; ++i)
      v.push_back(std::to_string(40000 + i) + ".75");
    return v;
  }();
  return values;
}

void Detect(benchmark::State& state, const std::vector<std::string>& values) {
  const TDateFormatDetector detector;
  std::size_t i = 0;
  for (auto _ : state) {
    // i cycles through the column, one value per iteration, so the branch predictor cannot learn a
    // single input.
    benchmark::DoNotOptimize(detector.Detect(values[i++ % values.size()]));
  }
  // One value per iteration, so items per second equals values per second.
  state.SetItemsProcessed(state.iterations());
}

void BM_DetectIsoDateTime(benchmark::State& state) {
  Detect(state, IsoDates());
}
void BM_DetectExcelDateTime(benchmark::State& state) {
  Detect(state, ExcelNumbers());
}
void BM_DetectNoDate(benchmark::State& state) {
  // Four texts with no date in them, cycled like the columns above.
  static const std::vector<std::string> values = {"Hello world", "ABC-123", "n/a", "12,5"};
  Detect(state, values);
}

void BM_AccessConvertTzr(benchmark::State& state) {
  // The parser is built once, outside the loop; only ConvertValue is timed.
  TAccessDateFormatParser parser(*BuiltInLocale("en-US"));
  // The same dates as IsoDates, with fractional seconds and a +01:00 zone, matching the TZR format
  // text below.
  static const auto values = Column("%04d-%02d-%02dT%02d:%02d:00.123+01:00", 1000);
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        parser.ConvertValue(values[i++ % values.size()], "yyyy-mm-ddThh24:mi:ss.fffTZR"));
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_AccessConvertPlain(benchmark::State& state) {
  TAccessDateFormatParser parser(*BuiltInLocale("en-US"));
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        parser.ConvertValue(IsoDates()[i++ % IsoDates().size()], "yyyy-mm-dd hh:mi:ss"));
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_ConvertExcelDateTime(benchmark::State& state) {
  TDateFormatParser parser(*BuiltInLocale("en-US"));
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        parser.ConvertValue(ExcelNumbers()[i++ % ExcelNumbers().size()], "Excel DateTime"));
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_DetectAndConvertPerRecord(benchmark::State& state) {
  TAccessDateFormatParser parser(*BuiltInLocale("en-US"));
  std::size_t i = 0;
  for (auto _ : state) {
    // Uses the same values as BM_AccessConvertPlain with the format text "detect per record", so
    // the two figures can be compared.
    benchmark::DoNotOptimize(
        parser.ConvertValue(IsoDates()[i++ % IsoDates().size()], "detect per record"));
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_ParseDateTime(benchmark::State& state) {
  const TAccessDateFormatParser parser(*BuiltInLocale("en-US"));
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        parser.ParseDateTime(IsoDates()[i++ % IsoDates().size()], "yyyy-mm-dd hh:mi:ss"));
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_NormalizeNumber(benchmark::State& state) {
  // A de-DE parser; the values use dots between thousands and a comma before the decimals.
  const TNumberFormatParser parser(*BuiltInLocale("de-DE"));
  static const std::vector<std::string> values = {"1.234,56", "12,5", "7", "1.000.000,01"};
  std::size_t i = 0;
  for (auto _ : state) {
    const std::string& value = values[i++ % values.size()];
    // The parser is const and built outside the loop, so only NormalizeNumber is timed.
    benchmark::DoNotOptimize(parser.NormalizeNumber(value, TNumberFormat::nfNethedland, "Other"));
  }
  state.SetItemsProcessed(state.iterations());
}

// These run with the library's default settings, since none set units or arguments.
BENCHMARK(BM_DetectIsoDateTime);
BENCHMARK(BM_DetectExcelDateTime);
BENCHMARK(BM_DetectNoDate);
BENCHMARK(BM_AccessConvertTzr);
BENCHMARK(BM_AccessConvertPlain);
BENCHMARK(BM_ConvertExcelDateTime);
BENCHMARK(BM_DetectAndConvertPerRecord);
BENCHMARK(BM_ParseDateTime);
BENCHMARK(BM_NormalizeNumber);

}  // namespace
}  // namespace vellutab
