// Insert speed of a prepared, parameterised INSERT through the SQL layer against the same rows
// written straight through the storage API: a new engine-made database, one table of ten columns
// of mixed types, without indexes or with a primary key on its Long column, a commit every 1000
// rows, rows per second (wall clock). Arguments: rows, 1 for the primary key.

#include <filesystem>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include "accessdb/sql/connection.h"
#include "accessdb/storage/new_database.h"

namespace {

using namespace vellutab::accessdb;

constexpr const char* kColumns =
    "[Id] Long, [Name] Text(50), [Amount] Double, [Placed] DateTime, [Price] Currency, [Paid] "
    "YesNo, [Qty] Integer, [Code] Text(20), [Ratio] Single, [Note] Text(100)";

constexpr const char* kInsert =
    "insert into [Load] ([Id],[Name],[Amount],[Placed],[Price],[Paid],[Qty],[Code],[Ratio],[Note]) "
    "\r\n  values (:p_Id_0,:p_Name_0,:p_Amount_0,:p_Placed_0,:p_Price_0,:p_Paid_0,:p_Qty_0,"
    ":p_Code_0,:p_Ratio_0,:p_Note_0) ";

Value Make(ValueKind kind, std::int64_t integer, double real, std::string bytes = {}) {
  Value value;
  value.kind = kind;
  value.integer = integer;
  value.real = real;
  value.bytes = std::move(bytes);
  return value;
}

// Row i as the writer binds it: numbers typed, the date as text, texts of varying length.
std::vector<Value> BoundRow(int i) {
  return {Make(ValueKind::kInteger, i, 0),
          Make(ValueKind::kText, 0, 0, "name " + std::to_string(i)),
          Make(ValueKind::kDouble, 0, i * 1.25),
          Make(ValueKind::kText, 0, 0, "2020-03-04 10:20:30"),
          Make(ValueKind::kDouble, 0, i * 0.01),
          Make(ValueKind::kBoolean, i % 2, 0),
          Make(ValueKind::kInteger, i % 30000, 0),
          Make(ValueKind::kText, 0, 0, "C" + std::to_string(i % 97)),
          Make(ValueKind::kDouble, 0, 0.5),
          Make(ValueKind::kText, 0, 0, std::string(static_cast<std::size_t>(i % 60), 'n'))};
}

// The same row as the storage API takes it (column types already right).
std::vector<Value> StoredRow(int i) {
  std::vector<Value> row = BoundRow(i);
  row[3] = Make(ValueKind::kDateTime, 0, 43894.43090277778);
  row[4] = Make(ValueKind::kCurrency, i * 100, 0);
  row[8] = Make(ValueKind::kSingle, 0, 0.5);
  return row;
}

class TempDatabase {
 public:
  TempDatabase() {
    folder_ = (std::filesystem::temp_directory_path() / "sqlbench-XXXXXX").string();
    if (::mkdtemp(folder_.data()) == nullptr) folder_.clear();
  }
  ~TempDatabase() {
    if (!folder_.empty()) std::filesystem::remove_all(folder_);
  }
  // A new database holding the empty table, with a primary key on Id when `keyed`.
  std::string Fresh(bool keyed) {
    std::string path = folder_ + "/load.mdb";
    std::filesystem::remove(path);
    CreateDatabaseFile(path, {});
    std::string create = std::string("create table [Load] (") + kColumns +
                         (keyed ? ", CONSTRAINT pk_Load PRIMARY KEY([Id]))" : ")");
    sql::Connection::Open(path)->Execute(create);
    return path;
  }
  bool Ok() const { return !folder_.empty(); }

 private:
  std::string folder_;
};

const char* const kNames[] = {"p_Id_0",   "p_Name_0", "p_Amount_0", "p_Placed_0", "p_Price_0",
                              "p_Paid_0", "p_Qty_0",  "p_Code_0",   "p_Ratio_0",  "p_Note_0"};

void Report(benchmark::State& state, int rows) {
  state.SetLabel(state.range(1) != 0 ? "primary key" : "no index");
  state.counters["rows_per_second"] =
      benchmark::Counter(static_cast<double>(rows) * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate);
}

void BM_SqlPreparedInsert(benchmark::State& state) {
  TempDatabase temp;
  if (!temp.Ok()) return state.SkipWithError("no temporary folder");
  const auto rows = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    std::string path = temp.Fresh(state.range(1) != 0);
    state.ResumeTiming();
    auto connection = sql::Connection::Open(path);
    auto insert = connection->Prepare(kInsert);
    // Looked up once, as the writer keeps its parameters.
    std::vector<std::size_t> places;
    for (const char* name : kNames)
      places.push_back(insert->ParameterIndex(name));
    connection->BeginTransaction();
    for (int i = 0; i < rows; ++i) {
      std::vector<Value> row = BoundRow(i);
      for (std::size_t c = 0; c < row.size(); ++c)
        insert->BindAt(places[c], row[c]);
      insert->Execute();
      if (i % 1000 == 999) {
        connection->Commit();
        connection->BeginTransaction();
      }
    }
    connection->Commit();
  }
  Report(state, rows);
}
BENCHMARK(BM_SqlPreparedInsert)
    ->Args({100000, 0})
    ->Args({100000, 1})
    ->Args({1000000, 0})
    ->Args({1000000, 1})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

void BM_StorageInsert(benchmark::State& state) {
  TempDatabase temp;
  if (!temp.Ok()) return state.SkipWithError("no temporary folder");
  const auto rows = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    std::string path = temp.Fresh(state.range(1) != 0);
    state.ResumeTiming();
    auto database = Database::OpenForWriting(path);
    for (int i = 0; i < rows; ++i) {
      database->InsertRow("Load", StoredRow(i));
      if (i % 1000 == 999) database->Commit();
    }
    database->Commit();
  }
  Report(state, rows);
}
BENCHMARK(BM_StorageInsert)
    ->Args({100000, 0})
    ->Args({100000, 1})
    ->Args({1000000, 0})
    ->Args({1000000, 1})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
