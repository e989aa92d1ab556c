#include <algorithm>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "accessdb/storage/data_page.h"
#include "accessdb/storage/database.h"
#include "accessdb/storage/new_database.h"
#include "accessdb/storage/usage_map.h"
#include "accessdb/tools/csv_export.h"
#include "accessdb/tools/index_check.h"
#include "accessdb/tools/read_check.h"
#include "mdb_reader_check.h"
#include "mdbtools_check.h"
#include "platform/error.h"
#include "platform/files.h"
#include "sample_files.h"

namespace vellutab::accessdb {
namespace {

using testing::SamplePath;
using testing::TempFolder;

Value Text(const std::string& text) {
  Value value;
  value.kind = ValueKind::kText;
  value.bytes = text;
  return value;
}

// Rows for a table of `columns` Text(50) columns: nulls, empty text, non-ASCII text, text of the
// full column length, commas and quotes for the CSV, and enough rows to need new pages.
std::vector<std::vector<Value>> TextRows(std::size_t columns, int count) {
  std::vector<std::vector<Value>> rows;
  // Only BMP characters: mdb-export prints characters beyond it as "??".
  const std::string samples[] = {"", "Zürich – 東京 Ωmega", std::string(50, 'x'), "a,\"b\"",
                                 "plain"};
  for (int r = 0; r < count; ++r) {
    std::vector<Value> row;
    for (std::size_t c = 0; c < columns; ++c) {
      if ((r + static_cast<int>(c)) % 7 == 3) {
        row.emplace_back();  // null
      } else if (c == 0) {
        row.push_back(Text("row " + std::to_string(r)));
      } else {
        row.push_back(Text(samples[(static_cast<std::size_t>(r) + c) % 5]));
      }
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

// CSV lines in sorted order (mdb-export lists moved rows where they moved to, we where they
// were first stored), with zero-length text written as mdb-export does: like null.
std::vector<std::string> ComparableLines(const std::string& csv) {
  std::vector<std::string> lines;
  std::istringstream in(csv);
  for (std::string line; std::getline(in, line);) {
    std::string fixed;
    for (std::size_t i = 0; i < line.size(); ++i) {
      bool at_field_start = i == 0 || line[i - 1] == ',';
      bool empty_field =
          line.compare(i, 2, "\"\"") == 0 && (i + 2 == line.size() || line[i + 2] == ',');
      if (at_field_start && empty_field) {
        ++i;
        continue;
      }
      fixed += line[i];
    }
    lines.push_back(fixed);
  }
  std::sort(lines.begin(), lines.end());
  return lines;
}

// The first differing line ("" when equal), so that a failure stays readable.
std::string FirstDifference(const std::string& expected, const std::string& actual) {
  auto a = ComparableLines(expected);
  auto b = ComparableLines(actual);
  for (std::size_t i = 0; i < std::max(a.size(), b.size()); ++i) {
    std::string line_a = i < a.size() ? a[i] : "(none)";
    std::string line_b = i < b.size() ? b[i] : "(none)";
    if (line_a != line_b) return "\"" + line_a + "\" vs \"" + line_b + "\"";
  }
  return "";
}

std::string MessageOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const Error& error) {
    return error.what();
  }
  return {};
}

// One row as text, to sort rows the same way whichever reader listed them.
std::string RowText(const std::vector<Value>& row) {
  std::string text;
  for (const auto& value : row)
    text += (value.IsNull() ? std::string("\x01") : value.bytes) + "\x02";
  return text;
}

void ExpectMdbExportShows(const std::string& path, const std::string& table,
                          const std::string& our_csv) {
  if (!testing::HaveMdbTools()) return;
  auto theirs = testing::RunCommand("mdb-export " + testing::ShellQuote(path) + " " +
                                    testing::ShellQuote(table));
  ASSERT_TRUE(theirs.has_value());
  EXPECT_EQ(FirstDifference(*theirs, our_csv), "");
  auto tables = testing::RunCommand("mdb-tables -1 " + testing::ShellQuote(path));
  ASSERT_TRUE(tables.has_value());
  EXPECT_NE(tables->find(table + "\n"), std::string::npos);
  auto schema = testing::RunCommand("mdb-schema " + testing::ShellQuote(path));
  ASSERT_TRUE(schema.has_value());
  EXPECT_NE(schema->find("[" + table + "]"), std::string::npos);
}

std::string OurCsv(Database& database, const std::string& table) {
  std::ostringstream out;
  ExportCsv(*database.OpenTable(table), out);
  return out.str();
}

// Rows appended to tables without indexes (one with a deleted column, so column numbers have a
// gap) read back identically through our reader and through mdb-export, and the rows that were
// there stay as they were.
TEST(RowInsert, InsertedRowsReadBackThroughOurReaderAndMdbTools) {
  struct Case {
    const char* file;
    const char* table;
    int rows;
  };
  for (const Case& c :
       {Case{"queryTestV2003.mdb", "Table1", 700}, Case{"overflowTestV2000.mdb", "Table1", 300}}) {
    SCOPED_TRACE(c.file);
    std::string sample = SamplePath(c.file);
    if (sample.empty()) GTEST_SKIP() << "sample files absent";
    TempFolder folder;
    std::string path = folder.Copy(sample);
    std::vector<std::vector<Value>> before;
    std::vector<std::vector<Value>> rows;
    {
      auto database = Database::OpenForWriting(path);
      auto table = database->OpenTable(c.table);
      for (auto cursor = table->Scan(); cursor.Next();)
        before.push_back(cursor.Row());
      rows = TextRows(table->Definition().columns.size(), c.rows);
      for (std::size_t i = 0; i < rows.size(); ++i) {
        database->InsertRow(c.table, rows[i]);
        if (i % 250 == 249) database->Commit();
      }
      database->Commit();
    }
    auto database = Database::Open(path);
    auto table = database->OpenTable(c.table);
    EXPECT_EQ(table->Definition().row_count, before.size() + rows.size());
    std::vector<std::vector<Value>> read;
    for (auto cursor = table->Scan(); cursor.Next();)
      read.push_back(cursor.Row());
    std::vector<std::vector<Value>> expected = before;
    expected.insert(expected.end(), rows.begin(), rows.end());
    EXPECT_TRUE(read == expected) << "rows differ from what was inserted";
    EXPECT_NO_THROW(ReadEverything(*database));

    std::string ours = OurCsv(*database, c.table);
    database.reset();
    ExpectMdbExportShows(path, c.table, ours);
  }
}

// Deleting original rows (some of them moved rows) and inserted ones: neither reader shows them
// any more and the row count follows; a later insert still works.
TEST(RowInsert, DeletedRowsDisappearForBothReaders) {
  std::string sample = SamplePath("overflowTestV2000.mdb");
  if (sample.empty()) GTEST_SKIP() << "sample files absent";
  TempFolder folder;
  std::string path = folder.Copy(sample);
  std::vector<std::vector<Value>> kept;
  {
    auto database = Database::OpenForWriting(path);
    std::size_t columns = database->OpenTable("Table1")->Definition().columns.size();
    for (const auto& row : TextRows(columns, 40))
      database->InsertRow("Table1", row);
    database->Commit();
    auto table = database->OpenTable("Table1");
    std::vector<RowPointer> doomed;
    int index = 0;
    for (auto cursor = table->Scan(); cursor.Next(); ++index) {
      if (index % 3 == 2) {
        doomed.push_back(cursor.Position());
      } else {
        kept.push_back(cursor.Row());
      }
    }
    for (RowPointer row : doomed)
      database->DeleteRow("Table1", row);
    EXPECT_NE(MessageOf([&] { database->DeleteRow("Table1", doomed.front()); }).find("has no row"),
              std::string::npos);
    database->Commit();
    kept.push_back(TextRows(columns, 1).front());
    database->InsertRow("Table1", kept.back());
    database->Commit();
  }
  auto database = Database::Open(path);
  auto table = database->OpenTable("Table1");
  EXPECT_EQ(table->Definition().row_count, kept.size());
  std::vector<std::vector<Value>> read;
  for (auto cursor = table->Scan(); cursor.Next();)
    read.push_back(cursor.Row());
  auto by_text = [](const auto& a, const auto& b) { return RowText(a) < RowText(b); };
  std::sort(read.begin(), read.end(), by_text);
  std::sort(kept.begin(), kept.end(), by_text);
  EXPECT_TRUE(read == kept) << "rows differ from the ones kept";
  std::string ours = OurCsv(*database, "Table1");
  database.reset();
  ExpectMdbExportShows(path, "Table1", ours);
}

TEST(RowInsert, RefusedRowsNameTheProblemAndChangeNothing) {
  std::string indexed = SamplePath("testV2003.mdb");
  std::string plain = SamplePath("queryTestV2003.mdb");
  if (indexed.empty() || plain.empty()) GTEST_SKIP() << "sample files absent";
  TempFolder folder;
  struct Case {
    std::string path;
    std::string table;
    std::vector<Value> values;
    std::string message;
  };
  const Case cases[] = {
      {folder.Copy(indexed), "Table1", std::vector<Value>(9),
       "Table \"Table1\": column \"A\" of index \"PrimaryKey\" cannot be empty."},
      {folder.Copy(plain),
       "Table1",
       {Text(std::string(51, 'y')), Value{}, Value{}},
       "Column \"col1\": the value is longer than the column allows."},
      {plain, "Table1", {Text("a")}, "A row needs 3 values, not 1."},
      {plain, "NoSuchTable", {}, "Table \"NoSuchTable\" not found."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    auto database =
        Database::OpenForWriting(c.path == plain ? folder.Path() + "/queryTestV2003.mdb" : c.path);
    try {
      database->InsertRow(c.table, c.values);
      ADD_FAILURE() << "not refused";
    } catch (const Error& error) {
      EXPECT_EQ(std::string(error.what()), c.message);
    }
    EXPECT_FALSE(database->Pages().HasChanges());
  }
  // A refused row inside a transaction leaves the rows before it in place.
  auto database = Database::OpenForWriting(folder.Path() + "/queryTestV2003.mdb");
  database->InsertRow("Table1", std::vector<Value>{Text("kept"), Value{}, Value{}});
  EXPECT_THROW(database->InsertRow(
                   "Table1", std::vector<Value>{Text(std::string(51, 'y')), Value{}, Value{}}),
               Error);
  database->Commit();
  database.reset();
  auto reopened = Database::Open(folder.Path() + "/queryTestV2003.mdb");
  auto table = reopened->OpenTable("Table1");
  auto cursor = table->Scan();
  ASSERT_TRUE(cursor.Next());
  EXPECT_EQ(cursor.Row()[0], Text("kept"));
  EXPECT_FALSE(cursor.Next());
  auto read_only = Database::Open(indexed);
  EXPECT_THROW(read_only->InsertRow("Table1", std::vector<Value>(9)), Error);
}

// Updates that shrink, keep and grow rows (grown rows move and their slot points to them), of
// original rows that had moved before and of inserted ones; in three rounds, so that moved rows
// move again (round 1) and are then overwritten where they moved to (round 2).
TEST(RowInsert, UpdatedRowsReadBackThroughBothReaders) {
  std::string sample = SamplePath("overflowTestV2000.mdb");
  if (sample.empty()) GTEST_SKIP() << "sample files absent";
  TempFolder folder;
  std::string path = folder.Copy(sample);
  std::vector<std::vector<Value>> expected;
  {
    auto database = Database::OpenForWriting(path);
    std::size_t columns = database->OpenTable("Table1")->Definition().columns.size();
    for (const auto& row : TextRows(columns, 30))
      database->InsertRow("Table1", row);
    database->Commit();
    for (int round = 0; round < 3; ++round) {
      auto table = database->OpenTable("Table1");
      std::vector<RowPointer> where;
      std::vector<std::vector<Value>> now;
      for (auto cursor = table->Scan(); cursor.Next();) {
        where.push_back(cursor.Position());
        now.push_back(cursor.Row());
      }
      expected.clear();
      for (std::size_t i = 0; i < where.size(); ++i) {
        std::vector<Value> changed = now[i];
        switch ((i + (round == 2 ? 1u : 0u)) % 3) {
          case 0:  // grows
            for (auto& value : changed)
              value = Text(std::string(30 + 10 * static_cast<std::size_t>(round),
                                       static_cast<char>('A' + i % 26)));
            break;
          case 1:  // shrinks
            changed[0] = Text("s" + std::to_string(i));
            for (std::size_t c = 1; c < changed.size(); ++c)
              changed[c] = Value{};
            break;
          default:  // same size, other text
            if (!changed[0].IsNull() && !changed[0].bytes.empty()) changed[0].bytes[0] = '#';
        }
        database->UpdateRow("Table1", where[i], changed);
        expected.push_back(changed);
      }
      database->Commit();
    }
  }
  auto database = Database::Open(path);
  auto table = database->OpenTable("Table1");
  EXPECT_EQ(table->Definition().row_count, expected.size());
  std::vector<std::vector<Value>> read;
  for (auto cursor = table->Scan(); cursor.Next();)
    read.push_back(cursor.Row());
  EXPECT_TRUE(read == expected) << "rows differ from the updated ones";
  EXPECT_NO_THROW(ReadEverything(*database));
  std::string ours = OurCsv(*database, "Table1");
  database.reset();
  ExpectMdbExportShows(path, "Table1", ours);
}

// A copy of queryTestV2003.mdb whose empty Table1 has its second column turned into an OLE Object
// column and its third into a Memo column (type byte of their descriptors, length 0): the only
// way to long-value columns in a table without indexes until tables can be created.
std::string WithMemoColumn(const TempFolder& folder) {
  std::string path = folder.Copy(SamplePath("queryTestV2003.mdb"));
  PageNumber page = 0;
  std::size_t real_indexes = 0;
  {
    auto database = Database::Open(path);
    auto table = database->OpenTable("Table1");
    page = table->Definition().page;
    real_indexes = table->Definition().real_indexes.size();
  }
  auto file = OpenUnlockedDiskFile(path);
  for (auto [index, type] : {std::pair{1u, ColumnType::kOle}, std::pair{2u, ColumnType::kMemo}}) {
    std::size_t descriptor = 4096u * page + kTdefBodyOffset + kRealIndexCounterSize * real_indexes +
                             index * kColumnDescriptorSize;
    std::vector<std::uint8_t> type_byte = {static_cast<std::uint8_t>(type)};
    file->WriteAt(descriptor, type_byte);
    std::vector<std::uint8_t> length = {0, 0};
    file->WriteAt(descriptor + 23, length);
  }
  return path;
}

// Memo and OLE Object values at every size threshold (inline up to 64 bytes, one LVAL row up to
// 3816, chains beyond), inserted and then updated to other sizes, read back by both readers.
TEST(RowInsert, MemoValuesOfEverySizeReadBackThroughBothReaders) {
  if (SamplePath("queryTestV2003.mdb").empty()) GTEST_SKIP() << "sample files absent";
  TempFolder folder;
  std::string path = WithMemoColumn(folder);
  // UTF-16 doubles the bytes: 32 characters are 64 bytes, 1908 are 3816.
  const std::size_t sizes[] = {0, 32, 33, 1908, 1909, 50000};
  auto binary = [](std::size_t size) {
    Value value;
    value.kind = ValueKind::kBinary;
    for (std::size_t i = 0; i < size; ++i)
      value.bytes += static_cast<char>('0' + i % 10);
    return value;
  };
  std::vector<std::vector<Value>> expected;
  {
    auto database = Database::OpenForWriting(path);
    ASSERT_EQ(database->OpenTable("Table1")->Definition().columns[2].type, ColumnType::kMemo);
    ASSERT_EQ(database->OpenTable("Table1")->Definition().columns[1].type, ColumnType::kOle);
    for (std::size_t chars : sizes) {
      std::string text(chars, 'm');
      for (std::size_t i = 0; i < chars; i += 97)
        text[i] = static_cast<char>('a' + i % 26);
      expected.push_back({Text("memo " + std::to_string(chars)), binary(chars * 2), Text(text)});
      database->InsertRow("Table1", expected.back());
    }
    database->Commit();
    auto table = database->OpenTable("Table1");
    std::size_t i = 0;
    for (auto cursor = table->Scan(); cursor.Next(); ++i) {
      std::size_t chars = sizes[(i + 2) % std::size(sizes)];
      expected[i][2] = Text(std::string(chars, 'u'));
      expected[i][1] = binary(chars * 2 + 1);
      database->UpdateRow("Table1", cursor.Position(), expected[i]);
    }
    database->Commit();
  }
  auto database = Database::Open(path);
  auto table = database->OpenTable("Table1");
  std::vector<std::vector<Value>> read;
  for (auto cursor = table->Scan(); cursor.Next();)
    read.push_back(cursor.Row());
  EXPECT_TRUE(read == expected) << "memo values differ";
  EXPECT_NO_THROW(ReadEverything(*database));
  std::string ours = OurCsv(*database, "Table1");
  database.reset();
  ExpectMdbExportShows(path, "Table1", ours);
}

// Rows enough that the table's inline page map cannot reach the new pages: the map becomes a
// reference map with bitmap pages, and both readers still find every row.
TEST(RowInsert, TableOutgrowsItsInlinePageMap) {
  std::string sample = SamplePath("queryTestV2003.mdb");
  if (sample.empty()) GTEST_SKIP() << "sample files absent";
  TempFolder folder;
  std::string path = folder.Copy(sample);
  std::size_t inserted = 0;
  {
    auto database = Database::OpenForWriting(path);
    RowPointer map = database->OpenTable("Table1")->Definition().owned_pages;
    auto map_kind = [&] { return LocateRow(database->Pages(), map).bytes[0]; };
    ASSERT_EQ(map_kind(), kInlineMap);
    EXPECT_EQ(LastPageInUsageMap(database->Pages(), map), std::nullopt);
    std::size_t after_switch = 0;
    while (after_switch < 2000 && inserted < 300000) {
      database->InsertRow("Table1", std::vector<Value>{Text("r" + std::to_string(inserted)),
                                                       Text(std::string(40, 'x')), Value{}});
      ++inserted;
      if (inserted % 1000 == 0) database->Commit();
      if (map_kind() == kReferenceMap) ++after_switch;
    }
    EXPECT_EQ(map_kind(), kReferenceMap);
    auto pages = ReadUsageMap(database->Pages(), map);
    EXPECT_EQ(LastPageInUsageMap(database->Pages(), map), pages.back());
    // Rows share pages: far fewer pages than rows.
    EXPECT_LT(pages.size() * 20, inserted);
    database->Commit();
  }
  auto database = Database::Open(path);
  auto table = database->OpenTable("Table1");
  std::size_t count = 0;
  for (auto cursor = table->Scan(); cursor.Next();)
    ++count;
  EXPECT_EQ(count, inserted);
  EXPECT_EQ(table->Definition().row_count, inserted);
  EXPECT_NO_THROW(ReadEverything(*database));
  std::string ours = OurCsv(*database, "Table1");
  database.reset();
  ExpectMdbExportShows(path, "Table1", ours);
}

// Two keyed tables filled in turn, so that the file's last page is seldom the table's own: each
// table's rows still share its pages, which its page map lists, across refused rows, undone
// statements and a transaction rolled back.
TEST(RowInsert, TablesFilledInTurnKeepToTheirOwnPages) {
  TempFolder folder;
  const std::string path = folder.Path() + "/turns.mdb";
  CreateDatabaseFile(path, {});
  const char* tables[] = {"Left", "Right"};
  {
    auto database = Database::OpenForWriting(path);
    for (const char* name : tables) {
      database->CreateTable(
          {name,
           {{"Id", ColumnType::kLong}, {"Name", ColumnType::kText, 100}},
           {{"pk", {"Id"}, {}, true, true}, {"ix_Name", {"Name"}, {}, false, false}}});
    }
    database->Commit();
    auto row = [](int id) {
      Value key;
      key.kind = ValueKind::kInteger;
      key.integer = id;
      return std::vector<Value>{key, Text("name " + std::to_string(id % 37))};
    };
    for (int id = 0; id < 3000; ++id) {
      for (const char* name : tables)
        database->InsertRow(name, row(id));
      if (id % 100 == 99) {
        // A duplicate key is refused; the table goes on where it was.
        EXPECT_NE(MessageOf([&] { database->InsertRow("Left", row(id)); }), "");
      }
      if (id % 500 == 499) database->Commit();
    }
    for (int id = 3000; id < 3100; ++id)
      database->InsertRow("Right", row(id));
    database->Rollback();  // the last 100 rows of Right, and the pages they took, are gone
    for (int id = 3000; id < 3050; ++id)
      database->InsertRow("Right", row(id));
    database->Commit();
  }
  auto database = Database::Open(path);
  EXPECT_NO_THROW(ReadEverything(*database));
  EXPECT_EQ(CheckIndexes(*database), std::vector<std::string>{});
  for (const char* name : tables) {
    SCOPED_TRACE(name);
    auto table = database->OpenTable(name);
    std::size_t rows = 0;
    for (auto cursor = table->Scan(); cursor.Next();)
      ++rows;
    EXPECT_EQ(rows, std::string(name) == "Left" ? 3000u : 3050u);
    const std::vector<PageNumber> pages =
        ReadUsageMap(database->Pages(), table->Definition().owned_pages);
    EXPECT_LT(pages.size() * 20, rows);
    for (PageNumber page : pages) {
      EXPECT_EQ(DataPageView(*database->Pages().Get(page)).Owner(), table->Definition().page);
    }
  }
}

// A commit of inserted rows failing at each of its writes in turn: the database then reads as
// before, and once no write fails the rows are there.
TEST(RowInsert, FailedCommitOfRowsLeavesTheTableAsItWas) {
  std::string sample = testing::SamplePath("queryTestV2003.mdb");
  if (sample.empty()) GTEST_SKIP() << "sample files absent";
  const std::string bytes = files::ReadWholeFile(sample);
  const MemoryFile original(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
  auto rows = TextRows(3, 200);
  for (std::uint64_t fail_at = 1;; ++fail_at) {
    SCOPED_TRACE(fail_at);
    MemoryFile memory(original.Content());
    MemoryJournal journal;
    auto faulty = std::make_unique<FaultInjectingFile>(std::make_unique<BorrowedFile>(memory));
    FaultInjectingFile& fault = *faulty;
    auto database = Database::OpenForWriting(std::move(faulty), journal);
    for (const auto& row : rows)
      database->InsertRow("Table1", row);
    fault.FailWriteNumber(fault.Writes() + fail_at);
    bool failed = !MessageOf([&] { database->Commit(); }).empty();
    database.reset();
    auto reopened = Database::Open(std::make_unique<BorrowedFile>(memory));
    std::size_t count = 0;
    auto table = reopened->OpenTable("Table1");
    for (auto cursor = table->Scan(); cursor.Next();)
      ++count;
    EXPECT_NO_THROW(ReadEverything(*reopened));
    EXPECT_FALSE(journal.Exists());
    if (failed) {
      EXPECT_EQ(memory.Content(), original.Content());
      EXPECT_EQ(count, 0u);
    } else {
      EXPECT_EQ(count, rows.size());
      break;
    }
    if (fail_at > 50) {
      ADD_FAILURE() << "commit never succeeded";
      break;
    }
  }
}

// A table created, written to and then lost with its failed commit is not found afterwards:
// the catalog read while the transaction was open goes with it.
TEST(RowInsert, TableOfAFailedCommitIsGoneFromTheCatalog) {
  std::string sample = testing::SamplePath("queryTestV2003.mdb");
  if (sample.empty()) GTEST_SKIP() << "sample files absent";
  const std::string bytes = files::ReadWholeFile(sample);
  MemoryFile memory(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
  MemoryJournal journal;
  auto faulty = std::make_unique<FaultInjectingFile>(std::make_unique<BorrowedFile>(memory));
  FaultInjectingFile& fault = *faulty;
  auto database = Database::OpenForWriting(std::move(faulty), journal);
  database->CreateTable({"Added", {{"Id", ColumnType::kLong}}, {}});
  Value id;
  id.kind = ValueKind::kInteger;
  id.integer = 1;
  database->InsertRow("Added", std::vector<Value>{id});
  fault.FailWriteNumber(fault.Writes() + 1);
  EXPECT_NE(MessageOf([&] { database->Commit(); }), "");
  EXPECT_EQ(MessageOf([&] { database->InsertRow("Added", std::vector<Value>{id}); }),
            "Table \"Added\" not found.");
}

// Rows copied within tables Access made, with keys moved, and one updated in place: fixed-length
// text and fixed Decimal columns are written back as Access stores them, the indexes follow, and
// all three readers agree.
TEST(RowInsert, FixedTextAndDecimalRowsInAccessFilesReadBackThroughEveryReader) {
  struct Case {
    const char* file;
    const char* table;
    int changed_column;  // shifted in the copies to keep unique keys unique; -1 none
    int updated_column;  // set to "Y" in the first original row; -1 none
  };
  const Case cases[] = {{"fixedTextTestV2007.accdb", "users", 0, 8},
                        {"fixedNumericTestV2010.accdb", "test", -1, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    std::string sample = testing::SamplePath(c.file);
    if (sample.empty()) GTEST_SKIP() << "sample files absent";
    testing::TempFolder folder;
    std::string path = folder.Copy(sample);
    std::vector<std::vector<Value>> expected;
    {
      auto database = Database::OpenForWriting(path);
      auto table = database->OpenTable(c.table);
      std::vector<std::pair<RowPointer, std::vector<Value>>> originals;
      for (auto cursor = table->Scan(); cursor.Next();)
        originals.emplace_back(cursor.Position(), cursor.Row());
      ASSERT_FALSE(originals.empty());
      for (auto& [where, row] : originals)
        expected.push_back(row);
      if (c.updated_column >= 0) {
        expected[0][static_cast<std::size_t>(c.updated_column)].bytes = "Y";
        database->UpdateRow(c.table, originals[0].first, expected[0]);
      }
      for (auto& [where, row] : originals) {
        if (c.changed_column >= 0) row[static_cast<std::size_t>(c.changed_column)].integer += 1000;
        database->InsertRow(c.table, row);
        expected.push_back(row);
      }
      database->Commit();
    }
    auto database = Database::Open(path);
    auto table = database->OpenTable(c.table);
    std::vector<std::vector<Value>> read;
    for (auto cursor = table->Scan(); cursor.Next();)
      read.push_back(cursor.Row());
    EXPECT_TRUE(read == expected) << "rows differ from what was written";
    table.reset();
    EXPECT_EQ(CheckIndexes(*database), std::vector<std::string>{});
    database.reset();
    testing::ExpectAgreesWithMdbTools(path);
    testing::ExpectAgreesWithMdbReader(path);
  }
}

}  // namespace
}  // namespace vellutab::accessdb
