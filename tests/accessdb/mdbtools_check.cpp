// Comparison of what the engine reads with what Debian's mdbtools reads from the same file.

#include "mdbtools_check.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <sstream>

#include <gtest/gtest.h>

#include "accessdb/storage/database.h"
#include "accessdb/tools/csv_export.h"
#include "sample_files.h"

namespace vellutab::accessdb::testing {
namespace {

std::vector<std::string> SortedLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    lines.push_back(line);
  std::sort(lines.begin(), lines.end());
  return lines;
}

// mdbtools prints nothing for the types it does not know and misreads calculated columns (it takes
// their header for the value); those columns are left out of the comparison.
bool MdbToolsReads(const ColumnDefinition& column) {
  return column.type != ColumnType::kDateTimeExtended && column.type != ColumnType::kBigInt &&
         !column.IsCalculated();
}

using Records = std::vector<std::vector<std::string>>;

// Records of CSV text as mdb-export writes it (quoted fields may hold commas, quotes, newlines).
Records ParseCsv(const std::string& text) {
  Records records;
  std::vector<std::string> record;
  std::string field;
  bool quoted = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (quoted) {
      if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
        field += "\"\"";
        ++i;
      } else if (c == '"') {
        field += c;
        quoted = false;
      } else {
        field += c;
      }
    } else if (c == '"') {
      field += c;
      quoted = true;
    } else if (c == ',') {
      record.push_back(std::move(field));
      field.clear();
    } else if (c == '\n') {
      record.push_back(std::move(field));
      field.clear();
      records.push_back(std::move(record));
      record.clear();
    } else {
      field += c;
    }
  }
  return records;
}

// The records with the given columns of the data rows emptied, data rows sorted.
Records Comparable(Records records, const std::vector<bool>& compared) {
  for (std::size_t r = 1; r < records.size(); ++r) {
    auto& record = records[r];
    for (std::size_t i = 0; i < record.size() && i < compared.size(); ++i) {
      if (!compared[i]) record[i].clear();
    }
  }
  if (!records.empty()) std::sort(records.begin() + 1, records.end());
  return records;
}

// What mdbtools shows of a value where it cannot show the value itself: it prints empty text like
// a null, stops binary data at the first zero byte, writes "??" for a character beyond the BMP,
// leaves one dash out of GUIDs, and shows an empty calendar for dates before 1899-12-30 and on
// the last day Access knows.
Value AsMdbToolsShows(const ColumnDefinition& column, Value value) {
  switch (value.kind) {
    case ValueKind::kText: {
      std::string shown;
      for (std::size_t i = 0; i < value.bytes.size(); ++i) {
        if ((static_cast<unsigned char>(value.bytes[i]) & 0xF8) == 0xF0) {
          shown += "??";
          i += 3;
        } else {
          shown += value.bytes[i];
        }
      }
      value.bytes = shown;
      if (value.bytes.empty()) value.kind = ValueKind::kNull;
      break;
    }
    case ValueKind::kBinary:
      if (column.type == ColumnType::kBinary) {
        value.bytes = value.bytes.substr(0, value.bytes.find('\0'));
        if (value.bytes.empty()) value.kind = ValueKind::kNull;
      }
      break;
    default:
      break;
  }
  return value;
}

std::string ExportForComparison(const Table& table) {
  std::ostringstream out;
  const auto& columns = table.Definition().columns;
  for (std::size_t i = 0; i < columns.size(); ++i)
    out << (i ? "," : "") << columns[i].name;
  out << '\n';
  for (TableCursor cursor = table.Scan(); cursor.Next();) {
    for (std::size_t i = 0; i < columns.size(); ++i) {
      if (i > 0) out << ',';
      if (!MdbToolsReads(columns[i])) continue;
      Value value = AsMdbToolsShows(columns[i], cursor.Get(i));
      constexpr double kLastAccessDay = 2958465.0;  // 9999-12-31
      if (value.kind == ValueKind::kDateTime && (value.real < 0 || value.real >= kLastAccessDay)) {
        out << "\"01/00/00 00:00:00\"";
        continue;
      }
      std::string field = CsvField(columns[i], value);
      if (value.kind == ValueKind::kGuid && field.size() > 26) field.erase(25, 1);
      out << field;
    }
    out << '\n';
  }
  return out.str();
}

// The type as mdb-schema's "access" backend names it.
std::string MdbSchemaType(const ColumnDefinition& column) {
  char unknown[32];
  switch (column.type) {
    case ColumnType::kBoolean:
      return "Boolean";
    case ColumnType::kByte:
      return "Byte";
    case ColumnType::kInteger:
      return "Integer";
    case ColumnType::kLong:
      return "Long Integer";
    case ColumnType::kCurrency:
      return "Currency";
    case ColumnType::kSingle:
      return "Single";
    case ColumnType::kDouble:
      return "Double";
    case ColumnType::kDateTime:
      return "DateTime";
    case ColumnType::kText:
      return "Text (" + std::to_string(column.length / 2) + ")";
    case ColumnType::kMemo:
      return "Memo/Hyperlink (255)";
    case ColumnType::kGuid:
      return "Replication ID";
    case ColumnType::kOle:
      return "OLE (255)";
    case ColumnType::kBinary:
      return "Binary";
    case ColumnType::kDecimal:
      return "Numeric (" + std::to_string(column.precision) + ", " + std::to_string(column.scale) +
             ")";
    default:
      std::snprintf(unknown, sizeof unknown, "Unknown_%04X", static_cast<unsigned>(column.type));
      return unknown;
  }
}

// Column name -> type text for one table from `mdb-schema FILE access`.
std::map<std::string, std::string> MdbSchemaColumns(const std::string& schema,
                                                    const std::string& table) {
  std::map<std::string, std::string> columns;
  std::size_t start = schema.find("CREATE TABLE [" + table + "]");
  if (start == std::string::npos) return columns;
  std::istringstream in(schema.substr(start, schema.find(");", start) - start));
  for (std::string line; std::getline(in, line);) {
    if (line.size() < 2 || line[0] != '\t' || line[1] != '[') continue;
    std::size_t close = line.find(']');
    std::string type = line.substr(line.find_first_not_of('\t', close + 1));
    for (const char* tail : {", ", " NOT NULL"}) {
      if (type.size() >= std::strlen(tail) &&
          type.compare(type.size() - std::strlen(tail), std::string::npos, tail) == 0) {
        type.resize(type.size() - std::strlen(tail));
      }
    }
    columns[line.substr(2, close - 2)] = type;
  }
  return columns;
}

using PropertyText = std::map<std::string, std::map<std::string, std::string>>;

// Blocks and properties as `mdb-prop FILE TABLE` prints them; GUIDs are left out (mdb-prop
// prints them in a shape of its own).
PropertyText MdbPropBlocks(const std::string& text) {
  PropertyText blocks;
  std::string block;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("name: ", 0) == 0) {
      block = line.substr(6) == "(none)" ? "" : line.substr(6);
      blocks[block];
    } else if (!line.empty() && line[0] == '\t') {
      std::size_t colon = line.find(": ");
      std::string value = line.substr(colon + 2);
      std::string name = line.substr(1, colon - 1);
      if (name == "GUID" || value.rfind("{", 0) == 0) continue;
      blocks[block][name] = value;
    }
  }
  return blocks;
}

PropertyText OurPropertyBlocks(const Table& table) {
  PropertyText blocks;
  for (const auto& block : table.Properties()) {
    auto& properties = blocks[block.name];
    for (const auto& property : block.properties) {
      const Value& v = property.value;
      if (property.name == "GUID") continue;
      char number[64];
      switch (v.kind) {
        case ValueKind::kGuid:
          continue;
        case ValueKind::kSingle:
          std::snprintf(number, sizeof number, "%.8g", v.real);
          properties[property.name] = number;
          break;
        case ValueKind::kBoolean:
          properties[property.name] = v.integer ? "yes" : "no";
          break;
        case ValueKind::kInteger:
          properties[property.name] = std::to_string(v.integer);
          break;
        case ValueKind::kBinary:
          properties[property.name] =
              "(binary data of length " + std::to_string(v.bytes.size()) + ")";
          break;
        case ValueKind::kDouble:
          std::snprintf(number, sizeof number, "%.16g", v.real);
          properties[property.name] = number;
          break;
        default:
          properties[property.name] = v.bytes;
          break;
      }
    }
  }
  return blocks;
}

}  // namespace

void ExpectAgreesWithMdbTools(const std::string& path, const std::string& password) {
  if (!HaveMdbTools()) GTEST_SKIP() << "mdbtools not installed";
  OpenOptions options;
  options.password = password;
  auto database = Database::Open(path, options);

  auto listed = RunCommand("mdb-tables -1 " + ShellQuote(path) + " 2>/dev/null");
  ASSERT_TRUE(listed.has_value());
  std::vector<std::string> expected_tables = SortedLines(*listed);
  std::vector<std::string> tables = database->UserTableNames();
  std::sort(tables.begin(), tables.end());
  EXPECT_EQ(tables, expected_tables);

  auto schema = RunCommand("mdb-schema " + ShellQuote(path) + " access 2>/dev/null");
  ASSERT_TRUE(schema.has_value());

  for (const auto& name : tables) {
    SCOPED_TRACE(name);
    auto table = database->OpenTable(name);
    // mdbtools knows nothing of calculated columns: it names them by their descriptor's length.
    std::map<std::string, std::string> types;
    std::map<std::string, std::string> expected_types = MdbSchemaColumns(*schema, name);
    for (const auto& column : table->Definition().columns) {
      if (column.IsCalculated()) {
        expected_types.erase(column.name);
        continue;
      }
      types[column.name] = MdbSchemaType(column);
    }
    EXPECT_EQ(types, expected_types);

    std::size_t scanned = 0;
    for (TableCursor cursor = table->Scan(); cursor.Next();)
      ++scanned;
    // mdb-count reports the count the definition holds. One Access-made sample holds 3 for its 4
    // rows; the rows themselves are compared with mdb-export below.
    if (path.find("calcFieldTestV2010") == std::string::npos) {
      EXPECT_EQ(scanned, table->Definition().row_count);
    }
    auto counted =
        RunCommand("mdb-count " + ShellQuote(path) + " " + ShellQuote(name) + " 2>/dev/null");
    ASSERT_TRUE(counted.has_value());
    EXPECT_EQ(std::to_string(table->Definition().row_count),
              counted->substr(0, counted->find('\n')));

    auto exported =
        RunCommand("mdb-export " + ShellQuote(path) + " " + ShellQuote(name) + " 2>/dev/null");
    ASSERT_TRUE(exported.has_value());
    // For a table without properties (MSysCompactError) mdb-prop prints another table's.
    auto printed =
        RunCommand("mdb-prop " + ShellQuote(path) + " " + ShellQuote(name) + " 2>/dev/null");
    if (printed && !table->Properties().empty()) {
      EXPECT_EQ(OurPropertyBlocks(*table), MdbPropBlocks(*printed));
    }

    std::vector<bool> compared;
    for (const auto& column : table->Definition().columns) {
      compared.push_back(MdbToolsReads(column));
    }
    // The header record fixes column names and order; rows are compared as a multiset because
    // mdbtools lists moved (overflow) rows where their bytes lie, we where the row was made.
    EXPECT_EQ(Comparable(ParseCsv(ExportForComparison(*table)), compared),
              Comparable(ParseCsv(*exported), compared));
  }
}

}  // namespace vellutab::accessdb::testing
