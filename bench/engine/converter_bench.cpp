// Records per second through the row converter: an in-memory reader of ten text columns into a
// writer that keeps nothing, so the figure is the engine's own cost per record. Run once with the
// interface hook empty (command-line runs) and once with a hook installed, to show what the
// between-records message processing costs.
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "contracts/data_reader.h"
#include "contracts/data_writer.h"
#include "engine/convert_item.h"
#include "engine/converter.h"
#include "engine/ui_messages.h"
#include "model/convert_options.h"
#include "model/dest_options.h"
#include "model/source_options.h"

namespace vellutab {
namespace {

// Sets the field count of every record: GeneratedReader serves this many values and NullWriter
// reports this many names, so the two always agree on the record's width.
constexpr int kColumns = 10;

// Serves the same ten strings for every record, so the timing holds no cost for making data. Open
// sets the record index to 1, and HasNext stays true while the index is at most rows_.
class GeneratedReader : public TDataReader {
 public:
  explicit GeneratedReader(int rows) : rows_(rows) {
    // Built once per reader: "value 0" through "value 9".
    for (int c = 0; c < kColumns; ++c)
      values_.push_back("value " + std::to_string(c));
  }
  void Open() override { SetRecordIndex(1); }
  void Close() override {}
  void GotoIndex(int index) override { SetRecordIndex(index); }
  // With rows_ = 3, indices 1, 2 and 3 pass and 4 stops, so exactly rows_ records are read.
  bool HasNext() override { return RecordIndex() <= rows_; }
  void Next() override { SetRecordIndex(RecordIndex() + 1); }
  std::string FieldName(int index) override { return "F" + std::to_string(index); }
  // Indexes values_ directly, so the index must lie in 0..kColumns-1.
  std::string Value(int index) override { return values_[static_cast<std::size_t>(index)]; }
  int RecordCount() override { return rows_; }
  int FieldCount() override { return kColumns; }
  std::string SourceText() override { return "From Memory"; }
  std::string BadFileName() override { return "/nonexistent/bad.csv"; }
  std::string_view ClassName() const override { return "TGeneratedReader"; }

 private:
  int rows_;
  std::vector<std::string> values_;
};

// SetValue hands each value to DoNotOptimize, so the compiler cannot drop the work that produced
// it. Nothing is stored.
class NullWriter : public TDataWriter {
 public:
  std::vector<std::string> FieldNames() override { return std::vector<std::string>(kColumns, "F"); }
  void SetValue(int, const std::string& value) override { benchmark::DoNotOptimize(value); }
  bool NeedsInitBySourceTableStruct() override { return false; }
  std::string_view ClassName() const override { return "TNullWriter"; }
};

// Source and destination options that hand out the generated reader and the null writer.
class BenchSource : public TSourceOptions {
 public:
  explicit BenchSource(int rows) : rows_(rows) {}
  std::unique_ptr<TDataReader> CreateDataReader() override {
    return std::make_unique<GeneratedReader>(rows_);
  }
  void ConfigDataReader() override {}
  std::string SourceName() override { return "memory"; }
  std::string SourceFileName() override { return "memory"; }
  void SetDataFile(const std::string&) override {}
  void SetParam(const std::string&, const std::string&) override {}
  void GetParam(const std::string&, std::string&) override {}
  std::string_view ClassName() const override { return "TBenchSource"; }

 private:
  int rows_;
};

class BenchDest : public TDestOptions {
 public:
  void SaveToFile(TMyIniFile&, std::string_view) override {}
  void LoadFromFile(const TMyIniFile&, std::string_view) override {}
  void CreateWriters() override {}
  // Points DataWriter at the member writer_, so the writer lives as long as this BenchDest and no
  // writer is created per run.
  void PrepareWriter() override { DataWriter = &writer_; }
  std::string DestDescription() override { return "null"; }
  std::string DestName() override { return "null"; }
  void SetDefaultFieldFormats() override {}
  std::string_view ClassName() const override { return "TBenchDest"; }

 private:
  NullWriter writer_;
};

// Source, destination and item are set up once, outside the timed loop. Each iteration runs one
// whole Execute over every row.
void OneItem(benchmark::State& state) {
  const int rows = static_cast<int>(state.range(0));
  auto source = NewModel<BenchSource>(rows);
  auto dest = NewModel<BenchDest>();
  TConvertRowsSelectOptions rows_select;
  TConvertMiscOptions misc;
  TConvertItem item;
  item.Configure(*source, *dest, rows_select, misc);
  TGridDataConverter converter;
  // The converter keeps a pointer to the local item, which outlives every Execute call here.
  converter.SetItem(&item);
  for (auto _ : state)
    converter.Execute();
  // Counts records, not runs: 5 iterations of 100000 rows report 500000 items, so the rate printed
  // is records per second.
  state.SetItemsProcessed(state.iterations() * rows);
}

void NoHook(benchmark::State& state) {
  // Cleared explicitly, so a hook left behind by an earlier benchmark cannot add to this figure.
  SetProcessMessagesHook(nullptr);
  OneItem(state);
}

void EmptyHook(benchmark::State& state) {
  // An empty hook measures only the cost of calling it between records, not any work inside it.
  SetProcessMessagesHook([] {});
  OneItem(state);
  // Removed afterwards, so later benchmarks start with no hook.
  SetProcessMessagesHook(nullptr);
}

BENCHMARK(NoHook)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(EmptyHook)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vellutab

BENCHMARK_MAIN();
