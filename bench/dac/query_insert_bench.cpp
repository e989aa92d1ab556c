// Insert speed through TUniQuery the way the one-by-one writer drives it: a new engine-made
// database, one table of ten columns of mixed types (without indexes, or with a primary key on
// its Long column), the INSERT prepared once, every parameter set through its setter per row
// (numbers typed, the date as text, texts as wide strings), a commit every 1000 rows. Reports rows
// per second (wall clock). Arguments: rows, 1 for the primary key.

#include <filesystem>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include "dac/access_file_creator.h"
#include "dac/uni_connection.h"
#include "dac/uni_query.h"

namespace {

using namespace vellutab;

constexpr const char* kColumns =
    "[Id] Long, [Name] Text(50), [Amount] Double, [Placed] DateTime, [Price] Currency, [Paid] "
    "YesNo, [Qty] Integer, [Code] Text(20), [Ratio] Single, [Note] Text(100)";

constexpr const char* kInsert =
    "insert into [Load] ([Id],[Name],[Amount],[Placed],[Price],[Paid],[Qty],[Code],[Ratio],[Note]) "
    "\r\n  values (:p_Id_0,:p_Name_0,:p_Amount_0,:p_Placed_0,:p_Price_0,:p_Paid_0,:p_Qty_0,"
    ":p_Code_0,:p_Ratio_0,:p_Note_0) ";

const char* const kNames[] = {"p_Id_0",   "p_Name_0", "p_Amount_0", "p_Placed_0", "p_Price_0",
                              "p_Paid_0", "p_Qty_0",  "p_Code_0",   "p_Ratio_0",  "p_Note_0"};

class TempFolder {
 public:
  TempFolder() {
    folder_ = (std::filesystem::temp_directory_path() / "dacbench-XXXXXX").string();
    if (::mkdtemp(folder_.data()) == nullptr) folder_.clear();
  }
  ~TempFolder() {
    if (!folder_.empty()) std::filesystem::remove_all(folder_);
  }
  bool Ok() const { return !folder_.empty(); }
  // A new database with the empty table, keyed on Id when `keyed`.
  std::string Fresh(bool keyed) {
    std::string path = folder_ + "/load.mdb";
    std::filesystem::remove(path);
    CreateAccessDatabase(path, "", "");
    TUniConnection connection;
    connection.SetProviderName("Access");
    connection.SetDatabase(path);
    TUniQuery create(&connection);
    create.SetSQL(std::string("create table [Load] (") + kColumns +
                  (keyed ? ", CONSTRAINT pk_Load PRIMARY KEY([Id]))" : ")"));
    create.ExecSQL();
    return path;
  }

 private:
  std::string folder_;
};

void BM_QueryPreparedInsert(benchmark::State& state) {
  TempFolder temp;
  if (!temp.Ok()) return state.SkipWithError("no temporary folder");
  const auto rows = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    std::string path = temp.Fresh(state.range(1) != 0);
    state.ResumeTiming();
    TUniConnection connection;
    connection.SetProviderName("Access");
    connection.SetDatabase(path);
    connection.SpecificOptions().SetValue("UseUnicode", "True");
    TUniQuery query(&connection);
    query.SetAutoPrepare(false);
    query.SetSQL(kInsert);
    query.Prepare();
    connection.StartTransaction();
    std::vector<TUniParam*> params;
    for (const char* name : kNames)
      params.push_back(&query.ParamByName(name));
    for (int i = 0; i < rows; ++i) {
      for (TUniParam* param : params)
        param->Clear();
      params[0]->SetAsInteger(i);
      params[1]->SetAsWideString("name " + std::to_string(i));
      params[2]->SetAsFloat(i * 1.25);
      params[3]->SetAsString("2020-03-04 10:20:30");
      params[4]->SetAsFloat(i * 0.01);
      params[5]->SetAsBoolean(i % 2 != 0);
      params[6]->SetAsInteger(i % 30000);
      params[7]->SetAsWideString("C" + std::to_string(i % 97));
      params[8]->SetAsFloat(0.5);
      params[9]->SetAsWideString(std::string(static_cast<std::size_t>(i % 60), 'n'));
      query.ExecSQL();
      if ((i + 1) % 1000 == 0) {
        connection.Commit();
        connection.StartTransaction();
      }
    }
    connection.Commit();
    query.Unprepare();
  }
  state.SetLabel(state.range(1) != 0 ? "primary key" : "no index");
  state.counters["rows_per_second"] =
      benchmark::Counter(static_cast<double>(rows) * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate);
}
BENCHMARK(BM_QueryPreparedInsert)
    ->Args({100000, 0})
    ->Args({100000, 1})
    ->Args({1000000, 0})
    ->Args({1000000, 1})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
