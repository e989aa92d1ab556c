#pragma once

// What the end-to-end tests share: running the built program in a folder, a database made by
// the engine with the table Sales created through the program, workbooks and session files
// written into that folder, and the table read back with our reader.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/temp_dir.h"
#include "workbook_cells.h"

namespace vellutab::end_to_end {

// `text` in single quotes for the shell.
std::string Quote(const std::string& text);

// Runs the program with `args` in `folder`, with the home folder `folder`/home and the regional
// settings `locale`; its standard error goes to the file `error_output` (discarded when empty),
// its standard output is discarded. Returns its exit code.
int RunProgram(const std::string& folder, const std::vector<std::string>& args,
               const std::string& error_output = "", const std::string& locale = "en-US");

// The lines of a log file without their time stamps and line ends.
std::vector<std::string> LogLines(const std::string& path);

// A row of the workbooks loaded into Sales, in its column order.
std::vector<workbook::Cell> SaleRow(double id, const std::string& name, double qty, double price,
                                    double ratio, workbook::Cell sold, const std::string& paid,
                                    workbook::Cell note);

class EndToEnd : public ::testing::Test {
 protected:
  void SetUp() override;

  // Writes a session loading sheet "Data" of `book` into Sales with `load_type` (0 Append,
  // 1 Replace, 2 Update, 3 Upsert); `load_keys` are more lines of the section "Load". Returns
  // `name`.
  std::string Session(const std::string& name, const std::string& book, int load_type,
                      const std::string& key = "", const std::string& load_keys = "");

  // Writes a workbook with the header row of Sales and `data` on sheet "Data"; a name ending in
  // ".xls" gives a BIFF8 workbook, any other an .xlsx one.
  void Book(const std::string& name, const std::vector<std::vector<workbook::Cell>>& data);

  // Rows of `table` as our CSV export writes them, sorted.
  std::vector<std::string> Rows(const std::string& table = "Sales");

  std::string Log(const std::string& name) { return testing::ReadFile(dir_.File(name)); }

  testing::TempDir dir_;
};

}  // namespace vellutab::end_to_end
