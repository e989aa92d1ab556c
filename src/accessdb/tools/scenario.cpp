/*
 * Writes two sample databases into a folder, one Jet4 .mdb and one ACE12 .accdb, and returns their
 * paths. Each file is created empty, opened for writing, and filled by the same builders in a
 * fixed order. Each builder creates one table, then inserts, updates or deletes rows and commits.
 * The helpers build Values of each kind and deterministic byte and letter strings, so every run
 * produces the same data. The tables aim at edge cases: extreme values of every type, long values
 * around size thresholds, moved and deleted rows, many columns, collation-sensitive keys, large
 * indexes and a dropped table.
 */
#include "accessdb/tools/scenario.h"

#include <cfloat>
#include <cstdint>
#include <cstdio>
#include <limits>

#include "accessdb/storage/database.h"
#include "accessdb/storage/new_database.h"
#include "platform/error.h"

namespace vellutab::accessdb {

namespace {

constexpr int kManyRows = 6000;
// ManyRows and Keyed commit after every this many inserts, so their inserts span several commits.
constexpr int kCommitEvery = 1000;
constexpr int kWideColumns = 130;
// Keyed's ids run from 1 to this count.
constexpr int kKeyedRows = 20000;

Value Null() {
  // A default Value stands for null.
  return Value{};
}

Value Integer(std::int64_t number) {
  Value value;
  value.kind = ValueKind::kInteger;
  value.integer = number;
  return value;
}

Value Real(ValueKind kind, double number) {
  Value value;
  value.kind = kind;
  value.real = number;
  return value;
}

Value Text(std::string text, ValueKind kind = ValueKind::kText) {
  Value value;
  value.kind = kind;
  value.bytes = std::move(text);
  return value;
}

Value Boolean(bool on) {
  Value value;
  value.kind = ValueKind::kBoolean;
  value.integer = on ? 1 : 0;
  return value;
}

// The integer is in ten-thousandths: 12345678 is 1234.5678.
Value Currency(std::int64_t ten_thousandths) {
  Value value;
  value.kind = ValueKind::kCurrency;
  value.integer = ten_thousandths;
  return value;
}

Value Decimal(bool negative, std::uint64_t high, std::uint64_t low) {
  Value value;
  value.kind = ValueKind::kDecimal;
  // Precision 18 and scale 4 match the Amount column of AllTypes.
  value.decimal = {negative, high, low, 18, 4};
  return value;
}

std::string Bytes(std::size_t size, std::uint8_t seed) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i)
    bytes[i] = static_cast<char>((i * 31 + seed) & 0xFF);
  return bytes;
}

std::string Letters(std::size_t count, char first) {
  std::string text(count, ' ');
  for (std::size_t i = 0; i < count; ++i)
    text[i] = static_cast<char>(first + static_cast<char>(i % 26));
  return text;
}

ColumnSpec Column(std::string name, ColumnType type, std::uint16_t length = 0) {
  ColumnSpec column;
  column.name = std::move(name);
  column.type = type;
  column.length = length;
  return column;
}

void AllTypes(Database& database) {
  TableSpec request{"AllTypes", {}, {}};
  request.columns = {
      Column("Id", ColumnType::kLong),          Column("Txt", ColumnType::kText, 50),
      Column("Note", ColumnType::kMemo),        Column("Small", ColumnType::kByte),
      Column("Short", ColumnType::kInteger),    Column("Whole", ColumnType::kLong),
      Column("Real4", ColumnType::kSingle),     Column("Real8", ColumnType::kDouble),
      Column("Money", ColumnType::kCurrency),   Column("Stamp", ColumnType::kDateTime),
      Column("Flag", ColumnType::kBoolean),     Column("Blob", ColumnType::kOle),
      Column("Bytes", ColumnType::kBinary, 16), Column("Key", ColumnType::kGuid),
      Column("Amount", ColumnType::kDecimal)};
  // The auto-number Id is given null in every row below.
  request.columns[0].auto_number = true;
  request.columns.back().precision = 18;
  request.columns.back().scale = 4;
  database.CreateTable(request);

  // 10^18 - 1 as a 128-bit magnitude: the largest Decimal(18, 4).
  const std::uint64_t largest = 999999999999999999ULL;
  std::vector<std::vector<Value>> rows = {
      {Null(), Null(), Null(), Null(), Null(), Null(), Null(), Null(), Null(), Null(), Null(),
       Null(), Null(), Null(), Null()},
      {Null(), Text(""), Text(""), Integer(0), Integer(-32768), Integer(INT32_MIN),
       Real(ValueKind::kSingle, -FLT_MAX), Real(ValueKind::kDouble, -DBL_MAX), Currency(INT64_MIN),
       Real(ValueKind::kDateTime, -657434.0), Boolean(false), Text("", ValueKind::kBinary),
       Text(std::string(1, '\0'), ValueKind::kBinary),
       Text(std::string(16, '\0'), ValueKind::kGuid), Decimal(true, 0, largest)},
      {Null(), Text("Zürich – 日本語 😀 " + Letters(30, 'a')), Text("Ωmega – " + Letters(64, 'A')),
       Integer(255), Integer(32767), Integer(INT32_MAX), Real(ValueKind::kSingle, FLT_MAX),
       Real(ValueKind::kDouble, DBL_MAX), Currency(INT64_MAX),
       Real(ValueKind::kDateTime, 2958465.999988426), Boolean(true),
       Text(Bytes(64, 7), ValueKind::kBinary), Text(std::string(16, '\xFF'), ValueKind::kBinary),
       Text(Bytes(16, 1), ValueKind::kGuid), Decimal(false, 0, largest)},
      {Null(), Text("comma, \"quote\"\nnewline"), Text("line one\r\nline two\ttab"), Integer(1),
       Integer(-1), Integer(123456789), Real(ValueKind::kSingle, 0.5),
       Real(ValueKind::kDouble, 3.141592653589793), Currency(12345678),
       Real(ValueKind::kDateTime, 45000.5), Boolean(true), Text(Bytes(65, 3), ValueKind::kBinary),
       Text(Bytes(5, 9), ValueKind::kBinary), Text(Bytes(16, 200), ValueKind::kGuid),
       Decimal(false, 0, 12345)},
  };
  for (const auto& row : rows)
    database.InsertRow(request.name, row);
  database.Commit();
}

void LongValues(Database& database) {
  TableSpec request{"LongValues",
                    {Column("Id", ColumnType::kLong), Column("Label", ColumnType::kText, 20),
                     Column("Note", ColumnType::kMemo), Column("Blob", ColumnType::kOle)},
                    {}};
  database.CreateTable(request);
  // OLE sizes straddle the thresholds: inline up to 64 bytes, one LVAL row up to 3816, chains
  // beyond. Memo text of one-byte characters is stored compressed (one byte each) up to one LVAL
  // row, as UTF-16 (two bytes each) on a chain.
  const std::size_t sizes[] = {0, 1, 64, 65, 3816, 3817, 8149, 100000};
  int id = 0;
  for (std::size_t size : sizes) {
    // Each row's Memo holds half as many letters as its OLE value has bytes.
    std::vector<Value> row = {Integer(++id), Text("size " + std::to_string(size)),
                              Text(Letters(size / 2, 'a')),
                              Text(Bytes(size, static_cast<std::uint8_t>(id)), ValueKind::kBinary)};
    database.InsertRow(request.name, row);
  }
  database.Commit();
}

void ManyRows(Database& database) {
  TableSpec request{"ManyRows",
                    {Column("Id", ColumnType::kLong), Column("Name", ColumnType::kText, 100),
                     Column("Amount", ColumnType::kDouble), Column("Stamp", ColumnType::kDateTime),
                     Column("Note", ColumnType::kMemo)},
                    {}};
  database.CreateTable(request);
  std::vector<RowPointer> where;
  // where[i - 1] keeps the position of row i for the updates and deletes below.
  for (int i = 1; i <= kManyRows; ++i) {
    // Every third row has a null Note, and Stamp steps by 1/24 of a day per row.
    std::vector<Value> row = {Integer(i), Text("row " + std::to_string(i)),
                              Real(ValueKind::kDouble, i * 0.25),
                              Real(ValueKind::kDateTime, 40000 + i / 24.0),
                              i % 3 == 0 ? Null() : Text("note " + std::to_string(i))};
    where.push_back(database.InsertRow(request.name, row));
    if (i % kCommitEvery == 0) database.Commit();
  }
  database.Commit();
  // Grown rows move; deleted rows leave holes.
  for (int i = 7; i <= kManyRows; i += 7) {
    // Rows 7, 14, and so on get an 88-character Name and a 106-character Note in place of their
    // short ones.
    std::vector<Value> row = {Integer(i), Text("updated " + Letters(80, 'A')),
                              Real(ValueKind::kDouble, -i), Real(ValueKind::kDateTime, 40000),
                              Text("grown " + Letters(100, 'a'))};
    database.UpdateRow(request.name, where[static_cast<std::size_t>(i - 1)], row);
  }
  for (int i = 11; i <= kManyRows; i += 11) {
    // Multiples of 11 are deleted except those that are also multiples of 7, such as 77, so the
    // delete loop never uses the pointer of a row the update loop touched.
    if (i % 7 != 0) database.DeleteRow(request.name, where[static_cast<std::size_t>(i - 1)]);
  }
  database.Commit();
}

void Wide(Database& database) {
  TableSpec request{"Wide", {}, {}};
  for (int i = 0; i < kWideColumns; ++i) {
    char name[64];
    std::snprintf(name, sizeof name, "Column_with_a_long_descriptive_name_%03d", i);
    // Even columns are Text(10) and odd ones Long; the length argument is passed to both.
    request.columns.push_back(Column(name, i % 2 == 0 ? ColumnType::kText : ColumnType::kLong, 10));
  }
  database.CreateTable(request);
  for (int r = 0; r < 3; ++r) {
    std::vector<Value> row;
    for (int i = 0; i < kWideColumns; ++i) {
      // A null goes wherever (i + r) % 5 == 0: columns 0, 5, 10, and so on in row 0, and columns
      // 4, 9, 14, and so on in row 1.
      if ((i + r) % 5 == 0) {
        row.push_back(Null());
      } else if (i % 2 == 0) {
        // Text values have at most 5 characters (v1282 at most), within the column's 10.
        row.push_back(Text("v" + std::to_string(i * 10 + r)));
      } else {
        row.push_back(Integer(i * 1000 + r));
      }
    }
    database.InsertRow(request.name, row);
  }
  database.Commit();
}

// Text keys that collation must order and compare right: accents, apostrophes, hyphens, blanks
// at either end; a value differing only in case from a stored one is refused by the key.
void Names(Database& database) {
  TableSpec request{"Names",
                    {Column("Name", ColumnType::kText, 50), Column("Born", ColumnType::kDateTime)},
                    {{"PrimaryKey", {"Name"}, {}, true, true}}};
  database.CreateTable(request);
  const char* names[] = {"Zoë",    "zoe", "O'Neil", "ONeil",  "co-op",    "coop",  " lead",
                         "trail ", "Ærø", "Åsa",    "Élodie", "elodie x", "Ölund", "Smith"};
  int day = 0;
  for (const char* name : names) {
    // Each name gets its own date: 20001, 20002, and so on.
    database.InsertRow(request.name,
                       std::vector<Value>{Text(name), Real(ValueKind::kDateTime, 20000 + ++day)});
  }
  // Each of these differs only in case from a stored name, Smith or O'Neil, so the unique key must
  // refuse it.
  for (const char* duplicate : {"SMITH", "smith", "o'neil"}) {
    try {
      database.InsertRow(request.name, std::vector<Value>{Text(duplicate), Null()});
      // This Error is thrown inside the try, so the catch below sees it too; its message lacks the
      // expected phrase, so it is rethrown.
      throw Error(std::string("A case-only duplicate key was accepted: ") + duplicate);
    } catch (const Error& error) {
      // Any error other than the unique-index refusal, including the one just above, propagates.
      if (std::string(error.what()).find("already in unique index") == std::string::npos) throw;
    }
  }
  database.Commit();
}

// Many rows in a Long primary key, a unique text index, a descending text index and a unique
// two-column index: multi-level trees, then updates that move keys and deletes.
void Keyed(Database& database) {
  TableSpec request{"Keyed",
                    {Column("Id", ColumnType::kLong), Column("Code", ColumnType::kText, 50),
                     Column("Name", ColumnType::kText, 50), Column("Part", ColumnType::kInteger),
                     Column("Serial", ColumnType::kLong)},
                    {{"PrimaryKey", {"Id"}, {}, true, true},
                     {"Code", {"Code"}, {}, true, false},
                     {"NameDown", {"Name"}, {true}, false, false},
                     {"PartSerial", {"Part", "Serial"}, {}, true, false}}};
  // Code and Name may not be null.
  request.columns[1].not_null = true;
  request.columns[2].not_null = true;
  database.CreateTable(request);
  // Ids in a scrambled order (a multiplicative step through 1..kKeyedRows).
  std::vector<RowPointer> where(kKeyedRows + 1);
  for (int n = 0; n < kKeyedRows; ++n) {
    // 7919 shares no factor with 20000, so n = 0..19999 gives each id in 1..20000 exactly once;
    // for example, n = 1 gives 7920 and n = 3 gives 3758.
    int id = static_cast<int>((static_cast<long long>(n) * 7919) % kKeyedRows) + 1;
    char code[32];
    // (id * 37) % 100000 differs for every id up to 20000, so each Code is unique, as the unique
    // Code index requires.
    std::snprintf(code, sizeof code, "K-%05d-%s", (id * 37) % 100000, id % 2 ? "odd" : "even");
    std::vector<Value> row = {Integer(id), Text(code), Text("name " + std::to_string(id % 997)),
                              Integer(id % 7), Integer(id)};
    where[static_cast<std::size_t>(id)] = database.InsertRow(request.name, row);
    if ((n + 1) % kCommitEvery == 0) database.Commit();
  }
  database.Commit();
  for (int id = 5; id <= kKeyedRows; id += 5) {
    // Every fifth row moves its primary key to id + 20000, beyond every existing id. It also gets
    // a new unique Code, Part -1 and the same Serial, so every unique index stays free of
    // duplicates.
    std::vector<Value> row = {Integer(id + kKeyedRows), Text("moved " + std::to_string(id)),
                              Text("renamed"), Integer(-1), Integer(id)};
    database.UpdateRow(request.name, where[static_cast<std::size_t>(id)], row);
  }
  for (int id = 9; id <= kKeyedRows; id += 9) {
    // Multiples of 9 are deleted except multiples of 5, such as 45, which the update loop already
    // rewrote.
    if (id % 5 != 0) database.DeleteRow(request.name, where[static_cast<std::size_t>(id)]);
  }
  database.Commit();
}

void Dropped(Database& database) {
  TableSpec request{
      "Scratch", {Column("Id", ColumnType::kLong), Column("Name", ColumnType::kText, 20)}, {}};
  database.CreateTable(request);
  // The 300 rows are inserted and committed before the drop, so the drop acts on a table that
  // holds committed data.
  for (int i = 0; i < 300; ++i)
    database.InsertRow(request.name, std::vector<Value>{Integer(i), Text("scratch")});
  database.Commit();
  database.DropTable(request.name);
  database.Commit();
}

}  // namespace

std::vector<std::string> WriteScenario(const std::string& folder) {
  std::vector<std::string> paths;
  for (FileFormat format : {FileFormat::kJet4, FileFormat::kAce12}) {
    // The format decides the file name: scenario.mdb for Jet4, scenario.accdb for ACE12.
    std::string path = folder + (format == FileFormat::kJet4 ? "/scenario.mdb" : "/scenario.accdb");
    CreateDatabaseFile(path, {format, ""});
    auto database = Database::OpenForWriting(path);
    // The builders run in this order on one open database, and each ends with its own commit.
    AllTypes(*database);
    LongValues(*database);
    ManyRows(*database);
    Wide(*database);
    Names(*database);
    Keyed(*database);
    Dropped(*database);
    paths.push_back(path);
  }
  // Paths come in format order, with the .mdb first.
  return paths;
}

}  // namespace vellutab::accessdb
