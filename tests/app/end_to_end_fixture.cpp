/*
 * Implements the shared helpers and the EndToEnd fixture. Every run goes through one std::system
 * shell command in the test's temporary folder. SetUp makes db.mdb with the engine and then has
 * the program itself create Sales from a SQL script, so each test starts from an empty table built
 * through the program's own SQL path. Session and Book only write files, so a test calls them
 * before RunProgram names those files. Rows opens the database anew on each call and sees what the
 * last run committed.
 */
#include "end_to_end_fixture.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>

#include <sys/wait.h>

#include "accessdb/new_database.h"
#include "accessdb/schema.h"
#include "accessdb/tools/csv_export.h"
#include "xls_writer.h"
#include "xlsx_writer.h"

namespace vellutab::end_to_end {

// Each single quote inside becomes '\'' (close the quote, an escaped quote, reopen), so the shell
// passes the text as one unchanged word; it's becomes 'it'\''s'.
std::string Quote(const std::string& text) {
  std::string out = "'";
  for (char c : text)
    out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// The command is cd into the folder, mkdir -p home, then env clearing both XDG variables and
// setting VELLUTAB_LOCALE and HOME before the quoted program and arguments. Because the steps are
// joined by &&, a failing cd or mkdir gives that command's status in place of the program's.
int RunProgram(const std::string& folder, const std::vector<std::string>& args,
               const std::string& error_output, const std::string& locale) {
  // A home of its own in the folder keeps the run away from the user's settings; the regional
  // settings are fixed, whatever the machine's.
  std::string command =
      "cd " + Quote(folder) +
      " && mkdir -p home && env -u XDG_DATA_HOME -u XDG_CONFIG_HOME VELLUTAB_LOCALE=" +
      Quote(locale) + " HOME=" + Quote(folder + "/home") + " " + Quote(VELLUTAB_PROGRAM);
  for (const auto& arg : args)
    command += " " + Quote(arg);
  command += " >/dev/null 2>" + (error_output.empty() ? "/dev/null" : Quote(error_output));
  // std::system returns a wait status; a program ended by a signal gives -1 here, so it never
  // passes for exit code 0 or 1.
  int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::vector<std::string> LogLines(const std::string& path) {
  // The stamp is "[yyyy-mm-dd hh:mm:ss:mmm] ", with milliseconds after a colon, anchored at the
  // line start; a line that does not open with it is kept whole.
  static const std::regex stamp(R"(^\[\d{4}-\d\d-\d\d \d\d:\d\d:\d\d:\d{3}\] )");
  std::vector<std::string> lines;
  std::istringstream log(testing::ReadFile(path));
  for (std::string line; std::getline(log, line);) {
    // The log ends its lines in CRLF and getline splits at the LF only, so the CR is dropped here
    // to let tests compare plain text.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Lines written by the logger open with "[date time] "; the further lines of a message of
    // several lines have no stamp.
    lines.push_back(std::regex_replace(line, stamp, "", std::regex_constants::format_first_only));
  }
  return lines;
}

std::vector<workbook::Cell> SaleRow(double id, const std::string& name, double qty, double price,
                                    double ratio, workbook::Cell sold, const std::string& paid,
                                    workbook::Cell note) {
  // The order matches the header row Book writes and the DestFields of Session: Id, Name, Qty,
  // Price, Ratio, Sold, Paid, Note.
  return {id, name, qty, price, ratio, std::move(sold), paid, std::move(note)};
}

void EndToEnd::SetUp() {
  accessdb::CreateDatabaseFile(dir_.File("db.mdb"), {accessdb::FileFormat::kJet4, ""});
  testing::WriteFile(dir_.File("create.sql"),
                     "create table [Sales] ([Id] Long not null, [Name] Text(20), [Qty] Integer, "
                     "[Price] Currency, [Ratio] Double, [Sold] DateTime, [Paid] YesNo, [Note] "
                     "Memo, constraint pk_Sales primary key ([Id]));\r\n");
  // If the table cannot be created, the printed sql.log shows the program's own reason.
  EXPECT_EQ(RunProgram(dir_.path(), {"database=db.mdb", "dest_sql=create.sql", "logfile=sql.log"}),
            0)
      << Log("sql.log");
}

std::string EndToEnd::Session(const std::string& name, const std::string& book, int load_type,
                              const std::string& key, const std::string& load_keys) {
  // load_keys is written as it is just before [TargetDB], so it must end with its own "\r\n".
  // Database=db.mdb is relative and resolves against the folder RunProgram changes into. Tests
  // rewrite the text "dd/mm/yyyy" of Sold in place.
  std::ofstream(dir_.File(name))
      << "[Load]\r\nConvertType=ExcelToTable\r\nSourceType=Excel\r\nDestType=Table\r\n"
      << "SourceFile=" << book << "\r\nSheet=Data\r\nHeader=1\r\nDestTable=Sales\r\n"
      << "LoadType=" << load_type << "\r\nUpdateKey=" << key << "\r\n"
      << "DestFields=Id*integer**|Name*varchar(20)**|Qty*smallint**|Price*currency**|"
      << "Ratio*double**|Sold*datetime*dd/mm/yyyy*|Paid*bit**|Note*longchar**\r\n"
      << load_keys << "[TargetDB]\r\nDatabase=db.mdb\r\nUseUnicode=1\r\n";
  return name;
}

void EndToEnd::Book(const std::string& name, const std::vector<std::vector<workbook::Cell>>& data) {
  workbook::SheetRows rows = {{std::string("Id"), std::string("Name"), std::string("Qty"),
                               std::string("Price"), std::string("Ratio"), std::string("Sold"),
                               std::string("Paid"), std::string("Note")}};
  rows.insert(rows.end(), data.begin(), data.end());
  // Only a name ending exactly in ".xls" gives BIFF8; "a.XLS" would give an .xlsx file.
  if (name.ends_with(".xls")) {
    workbook::WriteXls(dir_.File(name), {{"Data", rows}});
  } else {
    workbook::WriteXlsx(dir_.File(name), {{"Data", rows}});
  }
}

// Sorting is by text, so 1, 2 and 10 come back as "1,…", "10,…", "2,…", because ',' sorts before
// '0'.
std::vector<std::string> EndToEnd::Rows(const std::string& table_name) {
  auto database = accessdb::Database::Open(dir_.File("db.mdb"));
  auto table = database->OpenTable(table_name);
  std::vector<std::string> lines;
  const auto& columns = table->Definition().columns;
  for (auto cursor = table->Scan(); cursor.Next();) {
    std::string line;
    for (std::size_t i = 0; i < columns.size(); ++i)
      line += (i ? "," : "") + accessdb::CsvField(columns[i], cursor.Get(i));
    lines.push_back(line);
  }
  std::sort(lines.begin(), lines.end());
  return lines;
}

}  // namespace vellutab::end_to_end
