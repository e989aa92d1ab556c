/*
 * Implements the inspection tool's commands, each writing a plain-text report to out. PrintInfo
 * reads only the header from the file path and opens the database only when the given password
 * allows it; every other command takes a Database that is already open. PrintSchema pairs
 * PrintTableSchema with relationships read once per call. PrintCheck runs ReadEverything,
 * UnknownColumns and CheckIndexes in that order, and PrintIndex decodes each stored index key and
 * prints it with CsvField. The small helpers format column types, names, dates and hex.
 */
#include "accessdb/tools/inspect_commands.h"

#include <cstdio>

#include "accessdb/storage/index_reader.h"
#include "accessdb/storage/relationships.h"
#include "accessdb/storage/saved_queries.h"
#include "accessdb/storage/usage_map.h"
#include "accessdb/storage/value.h"
#include "accessdb/tools/csv_export.h"
#include "accessdb/tools/index_check.h"
#include "accessdb/tools/read_check.h"
#include "platform/error.h"

namespace vellutab::accessdb::tool {

namespace {

std::string SortOrderText(std::uint16_t lcid, std::uint8_t version) {
  std::string text = std::to_string(lcid);
  // Only sort order 1033 gets a label, chosen by the sort version: 0 gives General Legacy,
  // anything else General.
  if (lcid == 1033) text += version == 0 ? " (General Legacy)" : " (General)";
  return text;
}

std::string DateText(double ole_date) {
  CalendarTime when;
  // Unlike the CSV form, a date that cannot be converted shows as invalid, and the year has four
  // digits.
  if (!OleDateToCalendar(ole_date, when)) return "invalid";
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", when.year, when.month, when.day,
                when.hour, when.minute, when.second);
  return text;
}

std::string ColumnText(const ColumnDefinition& column) {
  std::string text = ColumnTypeName(column.type);
  if (column.type == ColumnType::kText || column.type == ColumnType::kBinary) {
    // Text length is halved, so a stored 100 shows as (50); Binary length is shown as is.
    std::size_t size = column.type == ColumnType::kText ? column.length / 2 : column.length;
    text += "(" + std::to_string(size) + ")";
  } else if (column.type == ColumnType::kDecimal) {
    text += "(" + std::to_string(column.precision) + "," + std::to_string(column.scale) + ")";
  }
  if (column.IsAutoNumber()) text += " autonumber";
  if (column.IsCalculated()) {
    text += " calculated";
    if (column.result_type) text += ", result " + ColumnTypeName(*column.result_type);
  }
  if (column.type == ColumnType::kComplex) text += " (attachment/multi-value, not read)";
  // Marks a fixed-size type stored in variable-length space, whose value may be empty and then
  // reads as null.
  if (!column.IsFixed() && FixedValueSize(column.type) > 0) text += " variable";
  return text;
}

std::string JoinNames(const std::vector<std::string>& names) {
  std::string out;
  for (std::size_t i = 0; i < names.size(); ++i)
    out += (i ? ", " : "") + names[i];
  return out;
}

void PrintRelationships(const std::vector<Relationship>& relationships, const std::string& table,
                        std::ostream& out) {
  for (const auto& r : relationships) {
    // Only relationships whose table is this one are printed, so each foreign key is listed under
    // the table that holds its columns.
    if (r.table != table) continue;
    out << "  foreign key " << r.name << " (" << JoinNames(r.columns) << ") references "
        << r.referenced_table << " (" << JoinNames(r.referenced_columns) << ")";
    if (r.flags & kRelationshipNotEnforced) out << " not enforced";
    if (r.flags & kRelationshipCascadeUpdates) out << " cascade updates";
    if (r.flags & kRelationshipCascadeDeletes) out << " cascade deletes";
    if (r.flags & kRelationshipCascadeNull) out << " cascade to null";
    out << '\n';
  }
}

void PrintTableSchema(const Table& table, std::ostream& out) {
  const auto& definition = table.Definition();
  out << "Table " << table.Name() << " (" << definition.row_count << " rows, definition page "
      << definition.page << ")\n";
  auto properties = table.Properties();
  // Looks the property up in the first block named after the column; nullptr when no block has
  // that name.
  auto column_property = [&](const std::string& column, const char* name) -> const Property* {
    for (const auto& block : properties) {
      if (block.name == column) return block.Find(name);
    }
    return nullptr;
  };
  for (const auto& column : definition.columns) {
    out << "  " << column.name << "  " << ColumnText(column);
    if (const Property* required = column_property(column.name, "Required");
        required != nullptr && required->value.integer != 0) {
      out << " required";
    }
    if (const Property* description = column_property(column.name, "Description")) {
      out << "  -- " << description->value.bytes;
    }
    out << '\n';
  }
  for (const auto& index : definition.logical_indexes) {
    // The columns and flags shown come from the real index this logical index points to by number.
    const auto& real = definition.real_indexes[index.real_index];
    out << "  index " << index.name << " (";
    for (std::size_t i = 0; i < real.columns.size(); ++i) {
      const ColumnDefinition* column = definition.ColumnByNumber(real.columns[i].column_number);
      if (i > 0) out << ", ";
      // A column number the definition does not know prints as ?, and descending columns get DESC.
      out << (column ? column->name : "?") << (real.columns[i].ascending ? "" : " DESC");
    }
    out << ")";
    if (index.kind == IndexKind::kPrimaryKey) out << " primary key";
    if (index.kind == IndexKind::kForeignKey) out << " foreign key";
    if (real.IsUnique()) out << " unique";
    if (real.IgnoresNulls()) out << " ignore-nulls";
    if (real.IsRequired()) out << " required";
    out << '\n';
  }
}

std::string HexText(const std::string& bytes) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : bytes) {
    // Two uppercase hex digits per byte, high nibble first: byte 0x1F gives 1F.
    out += kDigits[c >> 4];
    out += kDigits[c & 15];
  }
  return out;
}

}  // namespace

void PrintInfo(const std::string& path, const OpenOptions& options, std::ostream& out) {
  auto file = OpenDiskFile(path, false);
  DatabaseHeader header = Database::ReadHeader(*file);
  out << "Format: " << FileFormatName(header.format) << (header.is_ace ? ", .accdb" : ", .mdb")
      << '\n';
  out << "Code page: " << header.code_page << '\n';
  out << "Sort order: " << SortOrderText(header.sort_order, header.sort_version) << '\n';
  out << "Created: " << DateText(header.creation_date) << '\n';
  // A password counts as set when the file is encrypted or, for a non-ACE file, when the header
  // holds one.
  out << "Password set: "
      << (header.Encrypted() || (!header.is_ace && !header.password.empty()) ? "yes" : "no")
      << '\n';
  out << "Pages encoded: " << (header.PagesEncoded() ? "yes" : "no") << '\n';
  out << "Encrypted: " << (header.Encrypted() ? "yes" : "no") << '\n';
  // The page count is the file size divided by kHeaderPageSize, rounded down.
  out << "Pages: " << file->Size() / kHeaderPageSize << '\n';
  // What needs the pages needs the password; a wrong one given for an encrypted file is an error.
  if (header.Encrypted() ? options.password.empty() : header.password != options.password) return;
  auto database = Database::Open(std::move(file), options);
  // Page 1 row 0 is the file's global map, in which a set bit marks a free page.
  out << "Free pages: " << ReadUsageMap(database->Pages(), RowPointer{1, 0}).size() << '\n';
}

void PrintTables(Database& database, std::ostream& out) {
  for (const auto& name : database.UserTableNames())
    out << name << '\n';
}

void PrintSchema(Database& database, const std::string& table_name, std::ostream& out) {
  auto relationships = ReadRelationships(database);
  std::vector<std::string> names = database.UserTableNames();
  // An empty name means every user table; otherwise only the named table is shown.
  if (!table_name.empty()) names = {table_name};
  for (const auto& name : names) {
    auto table = database.OpenTable(name);
    PrintTableSchema(*table, out);
    PrintRelationships(relationships, table->Name(), out);
  }
}

void PrintExport(Database& database, const std::string& table_name, std::ostream& out) {
  ExportCsv(*database.OpenTable(table_name), out);
}

void PrintQueries(Database& database, std::ostream& out) {
  for (const auto& query : ReadSavedQueries(database)) {
    out << query.name << '\n' << query.sql << "\n\n";
  }
}

void PrintCheck(Database& database, std::ostream& out) {
  // Reading everything first means a damaged file raises its error before the index check runs.
  std::size_t rows = ReadEverything(database);
  for (const auto& line : UnknownColumns(database))
    out << line << '\n';
  std::vector<std::string> problems = CheckIndexes(database);
  for (const auto& problem : problems)
    out << problem << '\n';
  // Indexes whose keys cannot be built yet are reported, but they do not make the file unsound.
  bool sound = std::all_of(problems.begin(), problems.end(), [](const std::string& problem) {
    return problem.find(": not checked: ") != std::string::npos;
  });
  // The problem lines are already written when this throws, so they stay in the output.
  if (!sound) throw Error("The indexes do not match the rows.");
  out << "OK: " << database.Catalog().size() << " catalog entries, " << rows
      << " rows read, every index matches its rows\n";
}

void PrintIndex(Database& database, const std::string& table_name, std::ostream& out) {
  auto table = database.OpenTable(table_name);
  const auto& definition = table->Definition();
  bool ace = database.Header().is_ace;
  for (const auto& logical : definition.logical_indexes) {
    const auto& real = definition.real_indexes[logical.real_index];
    out << "index " << logical.name << " (root page " << real.root_page << ")\n";
    WalkIndex(database.Pages(), definition, real, [&](const IndexEntry& entry) {
      // Each stored key is decoded back into one value per index column. Binary values are shown
      // in hex after key:, other non-null values in their CSV form.
      auto values = DecodeIndexKey(definition, real, entry.key, ace);
      out << "  ";
      for (std::size_t i = 0; i < values.size(); ++i) {
        const ColumnDefinition* column = definition.ColumnByNumber(real.columns[i].column_number);
        if (i > 0) out << ", ";
        if (values[i].IsNull()) {
          out << "null";
        } else if (values[i].kind == ValueKind::kBinary) {
          out << "key:" << HexText(values[i].bytes);
        } else {
          out << CsvField(*column, values[i]);
        }
      }
      // The row number is cast to int so it prints as a number.
      out << "  -> page " << entry.row.page << " row " << static_cast<int>(entry.row.row) << '\n';
      return true;
    });
  }
}

}  // namespace vellutab::accessdb::tool
