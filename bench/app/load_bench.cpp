// The main job at size: a generated workbook of N rows x 10 mixed columns, one of them percentages
// (made once, kept under the build folder) loaded by the built program through a session file into
// a new table of a new database. Reports wall time, rows per second, the program's peak resident
// memory and the size of the database file it leaves.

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
#include "xlsx_writer.h"

namespace {

namespace fs = std::filesystem;
using namespace vellutab;

std::string Workbook(int rows) {
  // "pct": the Ratio column holds percentages, which load as their numbers.
  const fs::path path =
      fs::path(VELLUTAB_BENCH_DATA) / ("load-pct-" + std::to_string(rows) + ".xlsx");
  if (fs::exists(path)) return path.string();
  fs::create_directories(path.parent_path());
  // Written by a child process: the rows take gigabytes, and a program spawned later by this
  // process would report this process's peak memory as its own (a spawned child shares the
  // parent's memory until it runs the program).
  const pid_t writer = ::fork();
  if (writer < 0) std::abort();
  if (writer > 0) {
    int status = 0;
    if (::waitpid(writer, &status, 0) != writer || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
      std::abort();
    return path.string();
  }
  using namespace workbook;
  SheetRows sheet = {{std::string("Id"), std::string("Name"), std::string("Amount"),
                      std::string("Placed"), std::string("Price"), std::string("Paid"),
                      std::string("Qty"), std::string("Code"), std::string("Ratio"),
                      std::string("Note")}};
  sheet.reserve(static_cast<std::size_t>(rows) + 1);
  for (int i = 0; i < rows; ++i) {
    sheet.push_back({static_cast<double>(i), "name " + std::to_string(i), i * 1.25,
                     DateCell{40000.0 + i % 3000}, i * 0.01, std::string(i % 2 ? "Yes" : "No"),
                     static_cast<double>(i % 30000), "C" + std::to_string(i % 97),
                     XmlCell{"", std::to_string(i % 10000) + "e-4", "", "0.00%"},
                     std::string(static_cast<std::size_t>(i % 60), 'n')});
  }
  WriteXlsx(path.string() + ".part", {{"Data", sheet}});
  fs::rename(path.string() + ".part", path);
  std::_Exit(0);
}

// A new database at `path` with the empty table Load of the workbooks' ten columns; `keyed` gives
// it a primary key on Id.
void NewLoadDatabase(const std::string& path, bool keyed = false) {
  fs::remove(path);
  accessdb::CreateDatabaseFile(path, {accessdb::FileFormat::kJet4, ""});
  auto database = accessdb::Database::OpenForWriting(path);
  database->CreateTable({"Load",
                         {{"Id", accessdb::ColumnType::kLong},
                          {"Name", accessdb::ColumnType::kText, 50},
                          {"Amount", accessdb::ColumnType::kDouble},
                          {"Placed", accessdb::ColumnType::kDateTime},
                          {"Price", accessdb::ColumnType::kCurrency},
                          {"Paid", accessdb::ColumnType::kBoolean},
                          {"Qty", accessdb::ColumnType::kInteger},
                          {"Code", accessdb::ColumnType::kText, 20},
                          {"Ratio", accessdb::ColumnType::kDouble},
                          {"Note", accessdb::ColumnType::kText, 100}},
                         keyed
                             ? std::vector<accessdb::IndexSpec>{{"pk_Load", {"Id"}, {}, true, true}}
                             : std::vector<accessdb::IndexSpec>{}});
  database->Commit();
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

// Times the program loading `rows` rows through `session` into a new database at `db`, once per
// iteration; reports the rate and the program's peak memory. `before`, when given, is run on the
// new database first, untimed.
void TimeLoads(benchmark::State& state, const std::string& db, const std::string& session, int rows,
               bool keyed = false, const std::string& before = "") {
  double peak_mb = 0;
  double file_mb = 0;
  for (auto _ : state) {
    state.PauseTiming();
    NewLoadDatabase(db, keyed);
    if (!before.empty() && RunProgram(before) < 0) state.SkipWithError("the first load failed");
    state.ResumeTiming();
    const double peak = RunProgram(session);
    if (peak < 0) state.SkipWithError("the load failed");
    peak_mb = std::max(peak_mb, peak);
    state.PauseTiming();
    file_mb = static_cast<double>(fs::file_size(db)) / (1024.0 * 1024.0);
    state.ResumeTiming();
  }
  state.counters["rows_per_second"] =
      benchmark::Counter(static_cast<double>(rows) * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate);
  state.counters["program_peak_rss_mb"] = peak_mb;
  state.counters["database_mb"] = file_mb;
}

void BM_LoadWorkbookThroughSession(benchmark::State& state) {
  const int rows = static_cast<int>(state.range(0));
  const std::string book = Workbook(rows);
  const fs::path folder = fs::temp_directory_path() / ("vellutab-load-" + std::to_string(getpid()));
  fs::create_directories(folder);
  const std::string db = (folder / "load.mdb").string();
  const std::string session = (folder / "load.xlf").string();
  std::ofstream(session) << "[Load]\r\nConvertType=ExcelToTable\r\nSourceType=Excel\r\n"
                         << "DestType=Table\r\nSourceFile=" << book << "\r\nSheet=Data\r\n"
                         << "Header=1\r\nDestTable=Load\r\nLoadType=0\r\n[TargetDB]\r\n"
                         << "Database=" << db << "\r\nUseUnicode=1\r\n";
  TimeLoads(state, db, session, rows);
  fs::remove_all(folder);
}
BENCHMARK(BM_LoadWorkbookThroughSession)
    ->Arg(100000)
    ->Arg(1000000)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// The same 300,000 rows into a table keyed by Id: appended, updated (the table holds them
// already) and upserted (into the empty table), each load type committing in groups.
void BM_LoadTypesIntoKeyedTable(benchmark::State& state) {
  constexpr int kRows = 300000;
  const int load_type = static_cast<int>(state.range(0));
  state.SetLabel(load_type == 0 ? "Append" : load_type == 2 ? "Update" : "Upsert");
  const std::string book = Workbook(kRows);
  const fs::path folder =
      fs::temp_directory_path() / ("vellutab-keyed-" + std::to_string(getpid()));
  fs::create_directories(folder);
  const std::string db = (folder / "load.mdb").string();
  const auto write_session = [&](const std::string& name, int type) {
    const std::string session = (folder / name).string();
    std::ofstream(session) << "[Load]\r\nConvertType=ExcelToTable\r\nSourceType=Excel\r\n"
                           << "DestType=Table\r\nSourceFile=" << book << "\r\nSheet=Data\r\n"
                           << "Header=1\r\nDestTable=Load\r\nLoadType=" << type
                           << "\r\nUpdateKey=Id\r\n[TargetDB]\r\nDatabase=" << db
                           << "\r\nUseUnicode=1\r\n";
    return session;
  };
  const std::string session = write_session("load.xlf", load_type);
  const std::string fill = load_type == 2 ? write_session("fill.xlf", 0) : std::string();
  TimeLoads(state, db, session, kRows, true, fill);
  fs::remove_all(folder);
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
  const fs::path data = fs::path(VELLUTAB_BENCH_DATA) / "folder-100x1000";
  if (!fs::exists(data / "ready")) {
    fs::create_directories(data);
    for (int i = 0; i < kBooks; ++i)
      fs::copy_file(Workbook(1000), data / ("book" + std::to_string(i) + ".xlsx"),
                    fs::copy_options::overwrite_existing);
    std::ofstream(data / "ready") << "";
  }
  const fs::path folder = fs::temp_directory_path() / ("vellutab-nto1-" + std::to_string(getpid()));
  fs::create_directories(folder);
  const std::string db = (folder / "load.mdb").string();
  const std::string session = (folder / "load.xln").string();
  std::ofstream(session) << "[Load]\r\nConvertType=ExcelSetToTable\r\nSourceType=ExcelSet\r\n"
                         << "DestType=Table\r\nDataFolder=" << data.string()
                         << "\r\nFilter=*.xlsx\r\nMapColumns=0\r\nSheet=Data\r\nHeader=1\r\n"
                         << "DestTable=Load\r\nLoadType=0\r\n[TargetDB]\r\nDatabase=" << db
                         << "\r\nUseUnicode=1\r\n";
  TimeLoads(state, db, session, 1000 * kBooks);
  fs::remove_all(folder);
}
BENCHMARK(BM_LoadFolderThroughSession)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
