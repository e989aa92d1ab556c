// accessdb: a developer's inspector for Jet 4 / ACE database files.

#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "accessdb/new_database.h"
#include "accessdb/tools/inspect_commands.h"
#include "accessdb/tools/scenario.h"
#include "accessdb/tools/sql_commands.h"
#include "platform/error.h"

namespace {

// Usage text, written to stderr when arguments are too few or the command is unknown.
constexpr const char* kUsage =
    "usage: accessdb [--password P] COMMAND FILE [TABLE]\n"
    "commands:\n"
    "  info FILE            format, code page, sort order, password\n"
    "  tables FILE          user tables, one per line\n"
    "  schema FILE [TABLE]  columns and indexes\n"
    "  export FILE TABLE    rows as CSV (mdb-export style)\n"
    "  queries FILE         saved queries as SQL\n"
    "  index FILE TABLE     index entries with decoded keys\n"
    "  check FILE           read every row, value and index entry\n"
    "  create FILE          a new empty database (.accdb: Access 2007, else Jet 4)\n"
    "  scenario FOLDER      writes scenario.mdb and scenario.accdb, which exercise the writer\n"
    "  sql FILE STATEMENT   runs one Access SQL statement; rows as CSV with a header\n"
    "  script FILE SCRIPT   runs the statements of a script file one after another\n";

}  // namespace

// Exit code 0 on success, 2 for a usage error, 1 when a vellutab::Error is thrown.
int main(int argc, char** argv) {
  using namespace vellutab::accessdb;
  OpenOptions options;
  std::vector<std::string> args;
  // --password P and --password=P may stand anywhere; other arguments are positional: command,
  // file or folder, then the optional table, statement or script. A --password with nothing after
  // it stays positional.
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--password") == 0 && i + 1 < argc) {
      options.password = argv[++i];
    } else if (std::strncmp(argv[i], "--password=", 11) == 0) {
      options.password = argv[i] + 11;
    } else {
      args.emplace_back(argv[i]);
    }
  }
  if (args.size() < 2) {
    std::cerr << kUsage;
    return 2;
  }
  const std::string& command = args[0];
  std::string table = args.size() > 2 ? args[2] : std::string();
  try {
    // create, scenario, info, sql and script work on args[1] without the database being opened
    // here.
    if (command == "create") {
      CreateDatabaseFile(args[1], {FormatForPath(args[1]), options.password});
      return 0;
    }
    if (command == "scenario") {
      for (const auto& path : WriteScenario(args[1]))
        std::cout << path << '\n';
      return 0;
    }
    if (command == "info") {
      tool::PrintInfo(args[1], options, std::cout);
      return 0;
    }
    // sql and script without a third argument fall through, open the file below and end at the
    // usage text.
    if (command == "sql" && args.size() > 2) {
      sql::RunSqlCommand(args[1], options.password, args[2], std::cout);
      return 0;
    }
    if (command == "script" && args.size() > 2) {
      sql::RunScriptCommand(args[1], options.password, args[2], std::cout);
      return 0;
    }
    auto database = Database::Open(args[1], options);
    // A file read only as of its last commit gets a warning, and the command still runs.
    if (database->ReadsThroughJournal()) {
      std::cerr << "accessdb: a crashed writer left an unfinished transaction that could not be "
                   "rolled back here; the file is read as of its last commit\n";
    }
    if (command == "tables") {
      tool::PrintTables(*database, std::cout);
    } else if (command == "schema") {
      tool::PrintSchema(*database, table, std::cout);
    } else if (command == "export" && !table.empty()) {
      tool::PrintExport(*database, table, std::cout);
    } else if (command == "queries") {
      tool::PrintQueries(*database, std::cout);
    } else if (command == "check") {
      tool::PrintCheck(*database, std::cout);
    } else if (command == "index" && !table.empty()) {
      tool::PrintIndex(*database, table, std::cout);
    } else {
      std::cerr << kUsage;
      return 2;
    }
  } catch (const vellutab::Error& error) {
    // Flushing stdout first puts any output already written ahead of the error message.
    std::cout.flush();
    std::cerr << "accessdb: " << error.what() << '\n';
    return 1;
  }
  return 0;
}
