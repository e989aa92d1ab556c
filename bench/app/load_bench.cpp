// The main job at size: the load benchmarks' workbook (N rows x 10 columns written by
// python3-xlsxwriter: numbers, money, texts, dates, date-times, Booleans, percentages) loaded by
// the built program through a session file into a table of a new database. Reports the wall time,
// rows per second, the ratio of the wall time to zlib inflating the workbook's worksheet in this
// process (goals: 5 into a table without indexes, 7 into one with a Long primary key and a Text
// index), the program's peak resident memory (goal: 200 MB) and the size of the database file.

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "accessdb/new_database.h"
#include "accessdb/schema.h"
#include "load_workbook.h"

namespace {

namespace fs = std::filesystem;
using namespace vellutab;
using bench::WallSeconds;

enum class Indexes { kNone, kPrimaryKey, kPrimaryKeyAndText };

// A new database at `path` with the empty table Load of the workbook's ten columns.
void NewLoadDatabase(const std::string& path, Indexes indexes) {
  fs::remove(path);
  accessdb::CreateDatabaseFile(path, {accessdb::FileFormat::kJet4, ""});
  auto database = accessdb::Database::OpenForWriting(path);
  std::vector<accessdb::IndexSpec> specs;
  if (indexes != Indexes::kNone) specs.push_back({"pk_Load", {"Id"}, {}, true, true});
  if (indexes == Indexes::kPrimaryKeyAndText) specs.push_back({"ix_Name", {"Name"}, {}, false});
  database->CreateTable({"Load",
                         {{"Id", accessdb::ColumnType::kLong},
                          {"Name", accessdb::ColumnType::kText, 50},
                          {"Amount", accessdb::ColumnType::kCurrency},
                          {"Placed", accessdb::ColumnType::kDateTime},
                          {"Stamp", accessdb::ColumnType::kDateTime},
                          {"Price", accessdb::ColumnType::kDouble},
                          {"Paid", accessdb::ColumnType::kBoolean},
                          {"Qty", accessdb::ColumnType::kInteger},
                          {"Code", accessdb::ColumnType::kText, 20},
                          {"Ratio", accessdb::ColumnType::kDouble}},
                         specs});
  database->Commit();
}

// A session file at `path` loading `source` (a workbook, or a folder when `folder`) into Load.
void WriteSession(const std::string& path, const std::string& source, const std::string& db,
                  int load_type, bool folder = false) {
  std::ofstream session(path);
  session << "[Load]\r\n";
  if (folder) {
    session << "ConvertType=ExcelSetToTable\r\nSourceType=ExcelSet\r\nDataFolder=" << source
            << "\r\nFilter=*.xlsx\r\nMapColumns=0\r\n";
  } else {
    session << "ConvertType=ExcelToTable\r\nSourceType=Excel\r\nSourceFile=" << source << "\r\n";
  }
  session << "DestType=Table\r\nSheet=Data\r\nHeader=1\r\nDestTable=Load\r\nLoadType=" << load_type
          << "\r\nUpdateKey=Id\r\n[TargetDB]\r\nDatabase=" << db << "\r\nUseUnicode=1\r\n";
}

// Runs the program on `session`; returns its peak memory in MB, or a negative number when the
// run failed. Spawned, not forked from this process, so that its peak memory is its own.
double RunProgram(const std::string& session) {
  std::string program = VELLUTAB_PROGRAM;
  std::string argument = "session=" + session;
  char* argv[] = {program.data(), argument.data(), nullptr};
  pid_t child = 0;
  int status = 0;
  rusage usage{};
  if (::posix_spawn(&child, program.c_str(), nullptr, nullptr, argv, environ) != 0 ||
      ::wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) ||
      WEXITSTATUS(status) != 0) {
    return -1;
  }
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// A scratch folder for one benchmark's database and session files, removed afterwards.
struct Scratch {
  explicit Scratch(const std::string& name)
      : folder(fs::temp_directory_path() / ("vellutab-" + name + "-" + std::to_string(getpid()))) {
    fs::create_directories(folder);
  }
  ~Scratch() { fs::remove_all(folder); }
  std::string operator/(const std::string& file) const { return (folder / file).string(); }
  fs::path folder;
};

// Times the program loading `rows` rows through `session` into a new database at `db`, once per
// iteration; `before`, when given, is run on the new database first, untimed. The load is
// measured against inflating the worksheet of `book`, `books` times.
void TimeLoads(benchmark::State& state, const std::string& book, const std::string& db,
               const std::string& session, int rows, Indexes indexes,
               const std::string& before = "", int books = 1) {
  const double inflate = bench::InflateSeconds(book) * books;
  double peak_mb = 0;
  double file_mb = 0;
  double best = 1e300;
  for (auto _ : state) {
    state.PauseTiming();
    NewLoadDatabase(db, indexes);
    if (!before.empty() && RunProgram(before) < 0) state.SkipWithError("the first load failed");
    state.ResumeTiming();
    const double start = WallSeconds();
    const double peak = RunProgram(session);
    best = std::min(best, WallSeconds() - start);
    if (peak < 0) state.SkipWithError("the load failed");
    peak_mb = std::max(peak_mb, peak);
    state.PauseTiming();
    file_mb = static_cast<double>(fs::file_size(db)) / (1024.0 * 1024.0);
    state.ResumeTiming();
  }
  state.counters["rows_per_second"] = static_cast<double>(rows) / best;
  state.counters["inflate_s"] = inflate;
  state.counters["load_ratio"] = best / inflate;
  state.counters["program_peak_rss_mb"] = peak_mb;
  state.counters["database_mb"] = file_mb;
}

// The workbook of `rows` rows, or empty after telling the benchmark why it is skipped.
std::string Workbook(benchmark::State& state, int rows) {
  std::string book = bench::LoadWorkbook(rows);
  if (book.empty()) state.SkipWithError("python3-xlsxwriter is needed to write the workbook");
  return book;
}

// All rows into a new table: without indexes (arg 0), or with a Long primary key on Id and an index
// on the Text column Name (arg 1).
void BM_LoadWorkbookThroughSession(benchmark::State& state) {
  const int rows = static_cast<int>(state.range(0));
  const Indexes indexes = state.range(1) != 0 ? Indexes::kPrimaryKeyAndText : Indexes::kNone;
  state.SetLabel(indexes == Indexes::kNone ? "no index" : "Long primary key, Text index");
  const std::string book = Workbook(state, rows);
  if (book.empty()) return;
  const Scratch scratch("load");
  WriteSession(scratch / "load.xlf", book, scratch / "load.mdb", 0);
  TimeLoads(state, book, scratch / "load.mdb", scratch / "load.xlf", rows, indexes);
}
BENCHMARK(BM_LoadWorkbookThroughSession)
    ->Args({100000, 0})
    ->Args({1000000, 0})
    ->Args({1000000, 1})
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// 300,000 rows into a table keyed by Id: appended, updated (the table holds them already) and
// upserted (into the empty table), each load type committing in groups.
void BM_LoadTypesIntoKeyedTable(benchmark::State& state) {
  constexpr int kRows = 300000;
  const int load_type = static_cast<int>(state.range(0));
  state.SetLabel(load_type == 0 ? "Append" : load_type == 2 ? "Update" : "Upsert");
  const std::string book = Workbook(state, kRows);
  if (book.empty()) return;
  const Scratch scratch("keyed");
  WriteSession(scratch / "load.xlf", book, scratch / "load.mdb", load_type);
  std::string fill;
  if (load_type == 2) {
    fill = scratch / "fill.xlf";
    WriteSession(fill, book, scratch / "load.mdb", 0);
  }
  TimeLoads(state, book, scratch / "load.mdb", scratch / "load.xlf", kRows, Indexes::kPrimaryKey,
            fill);
}
BENCHMARK(BM_LoadTypesIntoKeyedTable)
    ->Arg(0)
    ->Arg(2)
    ->Arg(3)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// N To 1: a folder of 100 workbooks of 1,000 rows each into one table.
void BM_LoadFolderThroughSession(benchmark::State& state) {
  constexpr int kBooks = 100;
  const std::string book = Workbook(state, 1000);
  if (book.empty()) return;
  const fs::path data = fs::path(book).parent_path() / "folder-100x1000";
  if (!fs::exists(data / "ready")) {
    fs::create_directories(data);
    for (int i = 0; i < kBooks; ++i)
      fs::copy_file(book, data / ("book" + std::to_string(i) + ".xlsx"),
                    fs::copy_options::overwrite_existing);
    std::ofstream(data / "ready") << "";
  }
  const Scratch scratch("nto1");
  WriteSession(scratch / "load.xln", data.string(), scratch / "load.mdb", 0, true);
  TimeLoads(state, book, scratch / "load.mdb", scratch / "load.xln", 1000 * kBooks, Indexes::kNone,
            "", kBooks);
}
BENCHMARK(BM_LoadFolderThroughSession)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
