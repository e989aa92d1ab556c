// The Access writer over an engine-made database: every load type, the binding rules of each
// column type and the rows that must be refused.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>

#include <gtest/gtest.h>

#include "accessdb/connection.h"
#include "accessdb/schema.h"
#include "accessdb/tools/read_check.h"
#include "dac/access_file_creator.h"
#include "dac/uni_connection.h"
#include "dac/uni_param.h"
#include "dac/uni_query.h"
#include "database/db_helper.h"
#include "database/writer/db_writer.h"
#include "log/log.h"
#include "platform/error.h"
#include "platform/unicode.h"
#include "support/temp_dir.h"
#include "valueparse/table_struct.h"

namespace vellutab {
namespace {

using Row = std::vector<std::string>;

// Creates a fresh Access file in a temporary folder, with a six-column Sales table and a
// TTableStruct that describes it. Load runs one complete writer pass and Rows reads the table back
// as text for comparison.
class AccessWriterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The helper classes are registered before anything else so the writer can work with the
    // Access database type.
    RegisterAccessHelperClasses();
    path_ = dir_.File("load.mdb");
    CreateAccessDatabase(path_, "", "");
    connection_.SetProviderName("Access");
    connection_.SetDatabase(path_);
    connection_.SpecificOptions().SetValue("UseUnicode", "True");
    connection_.Connect();
    connection_.SqlConnection().Execute(
        "create table [Sales] ([Id] Long, [Name] Text(10), [Amount] Double, [Sold] DateTime, "
        "[Paid] YesNo, [Note] Memo)");
    structure_.SetDatabaseType("Access");
    structure_.TableName = "Sales";
    structure_.SetFieldNames({"Id", "Name", "Amount", "Sold", "Paid", "Note"});
    const std::pair<const char*, TFieldType> types[] = {
        {"Id", TFieldType::ftInteger},   {"Name", TFieldType::ftWideString},
        {"Amount", TFieldType::ftFloat}, {"Sold", TFieldType::ftDateTime},
        {"Paid", TFieldType::ftBoolean}, {"Note", TFieldType::ftWideMemo}};
    for (const auto& [name, type] : types)
      structure_.SetFieldType(name, type);
    // Only Sold has a date format, so its texts are read day first: 03/04/2020 becomes 2020-04-03.
    structure_.SetDateFormat("Sold", "dd/mm/yyyy");
  }

  // Loads `rows` with a fresh writer; returns the error text of each refused row ("" when
  // stored).
  std::vector<std::string> Load(const std::string& load_type, const std::vector<Row>& rows,
                                const std::string& key = "") {
    structure_.LoadType = load_type;
    structure_.UpdateKey = key;
    // Each load uses a new writer, and BeforeWork and AfterWork bracket the rows. Exceptions from
    // BeforeWork and AfterWork are not caught, so a load that cannot start throws to the caller.
    TAccessWriter writer;
    writer.SetConnection(&connection_);
    writer.SetTableStruct(&structure_);
    writer.BeforeWork();
    std::vector<std::string> errors;
    for (const Row& row : rows) {
      try {
        writer.NewRecord();
        for (std::size_t i = 0; i < row.size(); ++i)
          writer.SetValue(static_cast<int>(i), row[i]);
        writer.Write();
        // An empty entry marks a stored row, so errors[i] always lines up with rows[i].
        errors.emplace_back();
      } catch (const Error& error) {
        errors.emplace_back(error.what());
      }
    }
    writer.AfterWork();
    return errors;
  }

  // Every row as text, ordered by Id.
  std::vector<std::string> Rows() {
    auto result = connection_.SqlConnection().Query(
        "select Id, Name, Amount, Sold, Paid, Note from [Sales] order by Id");
    std::vector<std::string> lines;
    for (const auto& row : result.rows) {
      std::string line;
      for (const auto& value : row) {
        if (!line.empty()) line += "|";
        if (value.IsNull()) {
          line += "null";
        } else if (value.kind == accessdb::ValueKind::kText) {
          line += "'" + value.bytes + "'";
        } else if (value.kind == accessdb::ValueKind::kDateTime) {
          accessdb::CalendarTime time;
          accessdb::OleDateToCalendar(value.real, time);
          char text[16];
          std::snprintf(text, sizeof text, "%04d-%02d-%02d", time.year, time.month, time.day);
          line += text;
        } else if (value.kind == accessdb::ValueKind::kDouble) {
          char text[32];
          std::snprintf(text, sizeof text, "%g", value.real);
          line += text;
        } else {
          line += std::to_string(value.integer);
        }
      }
      lines.push_back(line);
    }
    return lines;
  }

  testing::TempDir dir_;
  std::string path_;
  TUniConnection connection_;
  TTableStruct structure_;
};

TEST_F(AccessWriterTest, AppendBindsEveryTypeByItsRules) {
  // Worked cases: "--" stores a null Amount and "(12.5)" stores 12.5. For Paid, -1 stores 1 and 0
  // and "N/A" store 0, while "maybe" is refused. An empty date stores null, an empty note stores
  // '' and "null" stores null. An Id over the Long range and a name longer than ten characters are
  // refused.
  std::vector<std::string> errors =
      Load("Append", {{"1", "Anna", "250", "03/04/2020", "True", ""},
                      {"2", "Bob", "--", "31/12/1999", "-1", "null"},
                      {"3", "Cy", "(12.5)", "", "0", "line"},
                      {"4", "Dee", "1", "01/02/2003", "N/A", "x"},
                      {"5", "Eve", "1", "01/02/2003", "maybe", "x"},
                      {"12345678901", "Fay", "1", "01/02/2003", "1", "x"},
                      {"7", "Longer than ten", "1", "01/02/2003", "1", "x"}});
  EXPECT_EQ(Rows(), (std::vector<std::string>{
                        "1|'Anna'|250|2020-04-03|1|''", "2|'Bob'|null|1999-12-31|1|null",
                        "3|'Cy'|12.5|null|0|'line'", "4|'Dee'|1|2003-02-01|0|'x'"}));
  for (std::size_t i = 0; i < 4; ++i)
    EXPECT_EQ(errors[i], "") << i;
  // The Paid value is refused while it is being set, so the message names the setter and the
  // field.
  EXPECT_EQ(errors[4].rfind("TOneByOneExecutor.SetValue Paid\r\n", 0), 0u) << errors[4];
  // The Id overflow surfaces when the row is written, and the message begins with the insert
  // statement.
  EXPECT_EQ(errors[5].rfind("insert into [Sales]", 0), 0u) << errors[5];
  EXPECT_NE(errors[6].find("Name"), std::string::npos) << errors[6];
}

// A row the table refuses among the first twenty logs the dates it was given; later ones do not.
TEST_F(AccessWriterTest, RefusedEarlyRowsLogTheirDates) {
  std::vector<Row> rows;
  for (int id = 1; id <= 30; ++id) {
    // Rows 3 and 25 carry an Id too large for Long, and only row 3 uses a different date.
    const bool refused = id == 3 || id == 25;
    rows.push_back({refused ? "12345678901" : std::to_string(id), "N", "1",
                    id == 3 ? "05/06/2007" : "08/09/2010", "1", "x"});
  }
  TMemoryLogAppender log;
  GetLogger().AddAppender(log);
  const std::vector<std::string> errors = Load("Append", rows);
  GetLogger().RemoveAppender(log);
  EXPECT_NE(errors[2], "");
  EXPECT_NE(errors[24], "");
  std::vector<std::string> traces;  // without the time
  for (const std::string& line : log.Lines()) {
    // The log line is cut at its first '[' so that the time at the start of the line drops out of
    // the comparison.
    if (line.find("All Date") != std::string::npos) traces.push_back(line.substr(line.find('[')));
  }
  // Only row 3, which falls within the first twenty rows, logs its date. Row 25 is refused without
  // a date trace.
  EXPECT_EQ(traces, std::vector<std::string>{
                        "[error]\tIn TUniDBWriter.Write, All Date: Sold=>\"05/06/2007\"    "});
}

TEST_F(AccessWriterTest, ReplaceClearsInsideTheLoadAndKeepsRowsWhenNothingArrives) {
  Load("Append", {{"1", "Old", "1", "01/01/2001", "1", "x"}});
  // Replace empties the table as part of the load, so only the new row remains.
  EXPECT_EQ(Load("Replace", {{"2", "New", "2", "02/02/2002", "0", "y"}}),
            std::vector<std::string>{""});
  EXPECT_EQ(Rows(), std::vector<std::string>{"2|'New'|2|2002-02-02|0|'y'"});
  // Every row refused: the table keeps what it had.
  Load("Replace", {{"bad", "X", "1", "01/01/2001", "1", "x"}});
  EXPECT_EQ(Rows(), std::vector<std::string>{"2|'New'|2|2002-02-02|0|'y'"});
  // A load that cannot start (a field the table lacks) leaves the table as it was.
  structure_.SetFieldNames({"Id", "Missing"});
  EXPECT_THROW(Load("Replace", {{"3", "z"}}), Error);
  EXPECT_EQ(Rows(), std::vector<std::string>{"2|'New'|2|2002-02-02|0|'y'"});
}

TEST_F(AccessWriterTest, UpdateAndUpsertFindRowsByTheKey) {
  Load("Append",
       {{"1", "One", "1", "01/01/2001", "1", "a"}, {"2", "Two", "2", "02/02/2002", "0", "b"}});
  // Update changes the row with Id 2. The row with Id 9 matches nothing, which is not an error,
  // and it adds no row.
  EXPECT_EQ(Load("Update",
                 {{"2", "Deux", "22", "02/02/2002", "1", "bb"},
                  {"9", "None", "9", "09/09/2009", "0", "z"}},
                 "Id"),
            (std::vector<std::string>{"", ""}));
  EXPECT_EQ(Rows(), (std::vector<std::string>{"1|'One'|1|2001-01-01|1|'a'",
                                              "2|'Deux'|22|2002-02-02|1|'bb'"}));
  // The second row's fourteen-character name is refused. The third row, with the same Id 3, is
  // then inserted normally, because the refusal left nothing behind.
  std::vector<std::string> errors = Load("Upsert",
                                         {{"1", "Uno", "11", "01/01/2001", "0", "aa"},
                                          {"3", "Trois-too-long", "3", "03/03/2003", "1", "c"},
                                          {"3", "Tres", "3", "03/03/2003", "1", "c"}},
                                         "Id");
  EXPECT_EQ(errors[0], "");
  EXPECT_NE(errors[1], "");
  EXPECT_EQ(errors[2], "");
  EXPECT_EQ(Rows(), (std::vector<std::string>{"1|'Uno'|11|2001-01-01|0|'aa'",
                                              "2|'Deux'|22|2002-02-02|1|'bb'",
                                              "3|'Tres'|3|2003-03-03|1|'c'"}));
  // Update without a key column is refused.
  EXPECT_THROW(Load("Update", {{"1", "x", "1", "01/01/2001", "1", "x"}}, ""), Error);
}

TEST_F(AccessWriterTest, NoFieldsIsRefusedBeforeAnythingIsWritten) {
  structure_.SetFieldNames({});
  try {
    Load("Append", {});
    ADD_FAILURE() << "not refused";
  } catch (const Error& error) {
    // The empty field list is refused with this exact message.
    EXPECT_STREQ(error.what(), "FieldNames is not init.");
  }
}

// Dates reach the engine as OLE dates and long texts as UTF-8; the stored values are the ones the
// engine makes of the ISO date texts and the UTF-16 long texts it was once given, bit for bit.
TEST_F(AccessWriterTest, TypedValuesStoreWhatTheirTextsStored) {
  connection_.SqlConnection().Execute(
      "create table [Kinds] ([Id] Long, [Day] DateTime, [Stamp] DateTime, [Clock] DateTime, "
      "[Note] Memo, [Amount] Double)");
  structure_.TableName = "Kinds";
  structure_.SetFieldNames({"Id", "Day", "Stamp", "Clock", "Note", "Amount"});
  for (const char* date : {"Day", "Stamp", "Clock"})
    structure_.SetFieldType(date, TFieldType::ftDateTime);
  structure_.SetDateFormat("Day", "dd/mm/yyyy");
  structure_.SetDateFormat("Stamp", "dd/mm/yyyy hh24:mi:ss");
  structure_.SetDateFormat("Clock", "hh24:mi:ss");
  // The note repeats a short UTF-8 phrase 2000 times so that a long text is exercised.
  const std::string long_note = [] {
    std::string note;
    for (int i = 0; i < 2000; ++i)
      note += "\xC3\xA9t\xC3\xA9 \xE6\x96\x87 ";
    return note;
  }();
  struct Case {
    Row cells;                     // as the writer gets them, without the Id
    std::vector<const char*> iso;  // the texts Day, Stamp and Clock were bound as (null: none)
  };
  // Each row's date cells are written in the formats set above, and iso holds the ISO text the
  // same instant is bound as in the second pass. For example, "03/04/2020" under dd/mm/yyyy pairs
  // with "2020-04-03", and "1,234.5", "(12)" and "--" give 1234.5, 12 and null.
  const Case cases[] = {
      {{"03/04/2020", "03/04/2020 10:30:45", "10:30:45",
        "Gr\xC3\xBC\xC3\x9F"
        "e \xF0\x9F\x98\x80",
        "1,234.5"},
       {"2020-04-03", "2020-04-03 10:30:45", "10:30:45"}},
      {{"31/12/1899", "03/04/2020 00:00:00", "00:00:00", long_note, "(12)"},
       {"1899-12-31", "2020-04-03 00:00:00", "00:00:00"}},
      {{"15/06/1850", "15/06/1850 18:00:01", "23:59:59", "", "--"},
       {"1850-06-15", "1850-06-15 18:00:01", "23:59:59"}},
      {{"01/01/0100", "31/12/9999 23:59:59", "12:00:00", "null", "-0.125"},
       {"0100-01-01", "9999-12-31 23:59:59", "12:00:00"}},
      {{"", "N/A", "null", "a\r\nb", ""}, {nullptr, nullptr, nullptr}},
  };
  std::vector<Row> rows;
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    // The writer rows get Ids 1 to 5, and the comparison rows added below get Ids 101 to 105.
    Row row = {std::to_string(i + 1)};
    row.insert(row.end(), cases[i].cells.begin(), cases[i].cells.end());
    rows.push_back(row);
  }
  ASSERT_EQ(Load("Append", rows), std::vector<std::string>(rows.size()));

  // The same values bound the way they were before: dates as ISO texts, long texts as UTF-16.
  TUniQuery insert(&connection_);
  insert.SetSQL(
      "insert into [Kinds] ([Id],[Day],[Stamp],[Clock],[Note],[Amount]) "
      "values (:id,:day,:stamp,:clock,:note,:amount)");
  // These are the amounts the writer made of each row's Amount text, with null where it stored
  // none, so the second pass stores the same numbers.
  const std::optional<double> amounts[] = {1234.5, 12, std::nullopt, -0.125, std::nullopt};
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    insert.ParamByName("id").SetAsInteger(static_cast<std::int64_t>(i + 101));
    const char* const params[] = {"day", "stamp", "clock"};
    for (std::size_t d = 0; d < 3; ++d) {
      TUniParam& param = insert.ParamByName(params[d]);
      if (cases[i].iso[d] == nullptr) {
        param.SetNull(TFieldType::ftDateTime);
      } else {
        param.SetAsString(cases[i].iso[d]);
      }
    }
    const std::string& note = cases[i].cells[3];
    // The three note cases mirror the writer: "null" becomes a null, an empty text stays empty,
    // and anything else is bound as UTF-16.
    if (note == "null") {
      insert.ParamByName("note").SetNull(TFieldType::ftWideMemo);
    } else if (note.empty()) {
      insert.ParamByName("note").SetAsString("");
    } else {
      insert.ParamByName("note").LoadFromBytes(unicode::Utf8ToUtf16(note, false),
                                               TFieldType::ftWideMemo);
    }
    if (amounts[i]) {
      insert.ParamByName("amount").SetAsFloat(*amounts[i]);
    } else {
      insert.ParamByName("amount").SetNull(TFieldType::ftFloat);
    }
    insert.ExecSQL();
  }

  auto result = connection_.SqlConnection().Query(
      "select Id, Day, Stamp, Clock, Note, Amount from [Kinds] order by Id");
  // Ordering by Id puts the five writer rows first, so row i is compared with row i plus 5.
  ASSERT_EQ(result.rows.size(), 2 * std::size(cases));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE("row " + std::to_string(i + 1));
    const auto& loaded = result.rows[i];
    const auto& before = result.rows[i + std::size(cases)];
    // The loop starts at column 1 because Id differs by design.
    for (std::size_t column = 1; column < loaded.size(); ++column) {
      EXPECT_EQ(loaded[column].kind, before[column].kind) << column;
      // Bit for bit: the reals must be the same double, not merely close.
      EXPECT_EQ(std::memcmp(&loaded[column].real, &before[column].real, sizeof(double)), 0)
          << column << ": " << loaded[column].real << " " << before[column].real;
      EXPECT_EQ(loaded[column].bytes, before[column].bytes) << column;
    }
  }
  // Row 1 has Id 2, whose Note is the long note, and it must come back whole.
  EXPECT_EQ(result.rows[1][4].bytes, long_note);
}

TEST_F(AccessWriterTest, LoadStopsShortOfTheFileSizeLimitAndKeepsEveryRowBeforeIt) {
  // The limit is 1 << 20 bytes, which the refusal message reports as 1 MB.
  constexpr std::uint64_t kLimit = std::uint64_t{1} << 20;
  connection_.Disconnect();
  // The connection is disconnected first and the limit is set while it is down.
  connection_.SetMaxFileSize(kLimit);
  structure_.LoadType = "Append";
  TAccessWriter writer;
  writer.SetConnection(&connection_);
  writer.SetTableStruct(&structure_);
  writer.BeforeWork();
  int written = 0;
  std::string refusal;
  // The cap of 100000 rows stops the loop even if the writer never stops accepting rows.
  while (writer.AcceptsMoreRows() && written < 100000) {
    const Row row = {std::to_string(written),
                     "Name",
                     "1.5",
                     "01/02/2003",
                     "True",
                     std::string(1000, static_cast<char>('a' + written % 26))};
    writer.NewRecord();
    for (std::size_t i = 0; i < row.size(); ++i)
      writer.SetValue(static_cast<int>(i), row[i]);
    try {
      writer.Write();
      ++written;
    } catch (const Error& error) {
      refusal = error.what();
    }
  }
  writer.AfterWork();
  const std::size_t rows = Rows().size();
  connection_.Disconnect();

  const std::string expected =
      "The database file \"" + path_ + "\" would exceed the 1 MB size limit of Access files.";
  // The message is compared only at its end. std::min keeps substr in range when the refusal is
  // shorter than the expected text or empty.
  EXPECT_EQ(refusal.substr(refusal.size() - std::min(refusal.size(), expected.size())), expected);
  ASSERT_GT(written, 0);
  // The file must stay within the limit, and ReadEverything must read the whole database without
  // error.
  EXPECT_LE(std::filesystem::file_size(path_), kLimit);
  auto database = accessdb::Database::Open(path_);
  EXPECT_NO_THROW(accessdb::ReadEverything(*database));
  // Every row counted as written must be in the table, and no others.
  EXPECT_EQ(rows, static_cast<std::size_t>(written));
}

// A group commit the disk refuses takes the group's rows with it, and the rows written while it
// was being written: the row that completes the next group learns of it and is refused as lost
// rows, which a refused row alone never is, and no row of either group stays in the table.
TEST_F(AccessWriterTest, FailedGroupCommitIsReportedAsLostRows) {
  structure_.LoadType = "Append";
  TAccessWriter writer;
  writer.SetConnection(&connection_);
  writer.SetTableStruct(&structure_);
  writer.BeforeWork();
  const auto write = [&](const std::string& id) {
    writer.NewRecord();
    const Row row = {id, "Name", "1.5", "01/02/2003", "True", "note"};
    for (std::size_t i = 0; i < row.size(); ++i)
      writer.SetValue(static_cast<int>(i), row[i]);
    writer.Write();
  };
  // A row refused on its own value does not raise the lost-rows flag.
  EXPECT_THROW(write("not a number"), Error);
  EXPECT_FALSE(writer.LostUncommittedRows());
  // A folder in the journal's place: the commit cannot write its journal.
  const std::string journal = path_ + "-journal";
  // Any existing journal is removed, and a directory is created in its place.
  std::filesystem::remove(journal);
  std::filesystem::create_directory(journal);
  // These rows raise no error while the group is still open, and the failure appears only at the
  // commit.
  for (int id = 1; id < 2000; ++id)
    write(std::to_string(id));
  EXPECT_THROW(write("2000"), Error);
  EXPECT_TRUE(writer.LostUncommittedRows());
  std::filesystem::remove(journal);
  writer.AfterWork();
  // After AfterWork, none of the rows from either group remains.
  EXPECT_TRUE(Rows().empty());
}

}  // namespace
}  // namespace vellutab
