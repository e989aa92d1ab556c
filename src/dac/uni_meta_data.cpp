/*
 * Builds the metadata result sets from the file's table definitions and saved queries, plus
 * RowKeyColumns, which picks the columns that identify a row. Open clears the old result, computes
 * every row up front as a vector of Values, then creates one TUniField per column name, and First
 * copies row 0 into those fields. Each branch must push values in the same order as its column
 * list, because LoadCurrentRow pairs them by position. Each table is opened only for the duration
 * of one visit and released when its unique_ptr goes out of scope.
 */
#include "dac/uni_meta_data.h"

#include <algorithm>
#include <functional>

#include "accessdb/connection.h"
#include "accessdb/schema.h"
#include "platform/text.h"

namespace vellutab {

using accessdb::Value;
using accessdb::ValueKind;

namespace {

// Booleans are stored as 1 or 0 in the integer member, which TUniField::AsBoolean reads as
// non-zero.
Value Text(std::string_view text) {
  Value value;
  value.kind = ValueKind::kText;
  value.bytes.assign(text);
  return value;
}

Value Integer(std::int64_t number) {
  Value value;
  value.kind = ValueKind::kInteger;
  value.integer = number;
  return value;
}

Value Boolean(bool flag) {
  Value value;
  value.kind = ValueKind::kBoolean;
  value.integer = flag ? 1 : 0;
  return value;
}

// Any Error from opening the table becomes UnknownTableError naming it, so a damaged table reports
// the same message as a missing one.
std::unique_ptr<accessdb::Table> OpenTable(accessdb::Database& database, std::string_view name) {
  try {
    return database.OpenTable(name);
  } catch (const Error&) {
    throw accessdb::sql::UnknownTableError(name);
  }
}

// The name of the column numbered `number`; empty when the definition has none.
std::string ColumnName(const accessdb::TableDefinition& definition, std::uint16_t number) {
  const accessdb::ColumnDefinition* column = definition.ColumnByNumber(number);
  return column ? column->name : std::string();
}

// The real index behind a logical one, or null.
const accessdb::RealIndexDefinition* RealIndexOf(const accessdb::TableDefinition& definition,
                                                 const accessdb::LogicalIndexDefinition& index) {
  // Logical indexes refer to their real index by number; this is a linear search.
  for (const auto& real : definition.real_indexes) {
    if (real.number == index.real_index) return &real;
  }
  return nullptr;
}

// "varchar", "longchar", ... : the engine's declared type without its size, lower-cased.
std::string DataTypeText(const accessdb::ColumnDefinition& column) {
  std::string declared = accessdb::sql::DeclaredType(column);
  // "varchar(255)" gives "varchar"; with no "(" find returns npos and substr keeps the whole text.
  return text::LowerCase(declared.substr(0, declared.find('(')));
}

// Names of the columns in the primary key or another index that requires values.
std::vector<std::string> KeyColumnNames(const accessdb::TableDefinition& definition) {
  std::vector<std::string> names;
  for (const auto& index : definition.logical_indexes) {
    const accessdb::RealIndexDefinition* real = RealIndexOf(definition, index);
    if (!real) continue;
    // A primary key is always included; other indexes only when their real index requires values.
    if (index.kind != accessdb::IndexKind::kPrimaryKey && !real->IsRequired()) continue;
    // A column named by two such indexes is pushed twice; callers only test membership, so the
    // duplicate is harmless.
    for (const auto& column : real->columns)
      names.push_back(ColumnName(definition, column.column_number));
  }
  return names;
}

// The tables listed as type TABLE: the engine's user tables less those named like system tables
// ("MSys..."), which the provider reports as system tables.
std::vector<std::string> ListedTables(accessdb::Database& database) {
  std::vector<std::string> names = database.UserTableNames();
  // "MSysObjects" is dropped; names shorter than four characters are compared whole and kept.
  std::erase_if(
      names, [](const std::string& name) { return text::LowerCase(name.substr(0, 4)) == "msys"; });
  return names;
}

bool Contains(const std::vector<std::string>& names, std::string_view name) {
  return std::any_of(names.begin(), names.end(),
                     [&](const std::string& item) { return text::SameText(item, name); });
}

}  // namespace

std::vector<RowKeyColumn> RowKeyColumns(accessdb::Database& database, std::string_view table) {
  std::unique_ptr<accessdb::Table> opened = OpenTable(database, table);
  const accessdb::TableDefinition& definition = opened->Definition();
  const accessdb::RealIndexDefinition* chosen = nullptr;
  for (const auto& index : definition.logical_indexes) {
    // No break: the last primary-key entry decides, and when its real index is missing chosen ends
    // null and the unique fallback runs.
    if (index.kind == accessdb::IndexKind::kPrimaryKey) chosen = RealIndexOf(definition, index);
  }
  if (!chosen) {
    for (const auto& index : definition.logical_indexes) {
      const accessdb::RealIndexDefinition* real = RealIndexOf(definition, index);
      // Foreign-key indexes are skipped even when unique; the first qualifying index in logical
      // order wins.
      if (index.kind != accessdb::IndexKind::kForeignKey && real && real->IsUnique()) {
        chosen = real;
        break;
      }
    }
  }
  std::vector<RowKeyColumn> key;
  if (!chosen) return key;
  // Key order follows the index; position is the 0-based slot in definition.columns, so a key on
  // the third column gives 2.
  for (const auto& index_column : chosen->columns) {
    for (std::size_t i = 0; i < definition.columns.size(); ++i) {
      if (definition.columns[i].number == index_column.column_number) {
        key.push_back({definition.columns[i].name, i});
      }
    }
  }
  return key;
}

void TUniMetaData::SetMetaDataKind(std::string_view kind) {
  // Closing first keeps a result of the old kind from being read under the new name.
  Close();
  kind_ = kind;
}

void TUniMetaData::Close() {
  active_ = false;
  fields_.clear();
  rows_.clear();
  current_ = 0;
  eof_ = true;
}

void TUniMetaData::Open() {
  // Open starts closed, so a kind or table error leaves the metadata inactive with no fields.
  Close();
  if (!connection_) throw accessdb::sql::DatabaseError("The metadata has no connection.");
  // SqlConnection connects when needed and raises as Connect does.
  accessdb::Database& database = connection_->SqlConnection().Storage();
  const std::string catalog = connection_->Database();
  // Value returns empty for an unset restriction, and empty means no restriction.
  std::string table_restriction = restrictions_.Value("TABLE_NAME");
  std::string index_restriction = restrictions_.Value("INDEX_NAME");
  std::string column_restriction = restrictions_.Value("COLUMN_NAME");

  std::vector<std::string> columns;
  auto table_prefix = [&](const std::string& table) {
    // Every row starts with the file path as catalog, an empty schema and the table name.
    return std::vector<Value>{Text(catalog), Text(""), Text(table)};
  };
  // Visits the tables the restriction names (every user table when it names none).
  auto for_each_table = [&](const std::function<void(accessdb::Table&)>& visit) {
    // A named table is opened directly, so it need not be in ListedTables, and an unknown name
    // raises UnknownTableError.
    if (!table_restriction.empty()) {
      std::unique_ptr<accessdb::Table> table = OpenTable(database, table_restriction);
      visit(*table);
      return;
    }
    for (const std::string& name : ListedTables(database)) {
      std::unique_ptr<accessdb::Table> table = OpenTable(database, name);
      visit(*table);
    }
  };

  if (text::SameText(kind_, "Tables")) {
    columns = {"TABLE_CATALOG", "TABLE_SCHEMA", "TABLE_NAME", "TABLE_TYPE"};
    std::string type = restrictions_.Value("TABLE_TYPE");
    std::vector<std::pair<std::string, std::string>> objects;  // name, type
    // A TABLE_TYPE other than TABLE or VIEW (or empty) yields no rows.
    if (type.empty() || text::SameText(type, "TABLE")) {
      for (const std::string& name : ListedTables(database))
        objects.emplace_back(name, "TABLE");
    }
    if (type.empty() || text::SameText(type, "VIEW")) {
      for (const accessdb::SavedQuery& query : accessdb::ReadSavedQueries(database)) {
        // Only saved queries of type 1 whose names do not start with "~" are listed.
        if (query.type == 1 && !query.name.starts_with("~"))
          objects.emplace_back(query.name, "VIEW");
      }
    }
    // Case-insensitive order: "b", "A" become "A", "b"; stable, so a table and query of equal
    // names keep tables first.
    std::stable_sort(objects.begin(), objects.end(), [](const auto& a, const auto& b) {
      return text::LowerCase(a.first) < text::LowerCase(b.first);
    });
    for (const auto& [name, object_type] : objects) {
      // Filtering after listing means an unknown TABLE_NAME gives an empty result here instead of
      // raising.
      if (!table_restriction.empty() && !text::SameText(name, table_restriction)) continue;
      std::vector<Value> row = table_prefix(name);
      row.push_back(Text(object_type));
      rows_.push_back(std::move(row));
    }
  } else if (text::SameText(kind_, "Columns")) {
    columns = {"TABLE_CATALOG", "TABLE_SCHEMA", "TABLE_NAME",   "COLUMN_NAME",
               "POSITION",      "DATA_TYPE",    "DATA_LENGTH",  "DATA_PRECISION",
               "DATA_SCALE",    "NULLABLE",     "DEFAULT_VALUE"};
    for_each_table([&](accessdb::Table& table) {
      const accessdb::TableDefinition& definition = table.Definition();
      std::vector<accessdb::PropertyBlock> properties;
      try {
        properties = table.Properties();
      } catch (const Error&) {
        // Damaged properties leave the columns without defaults and required flags.
      }
      std::vector<std::string> key_columns = KeyColumnNames(definition);
      for (std::size_t i = 0; i < definition.columns.size(); ++i) {
        const accessdb::ColumnDefinition& column = definition.columns[i];
        if (!column_restriction.empty() && !text::SameText(column.name, column_restriction)) {
          continue;
        }
        const accessdb::PropertyBlock* block = nullptr;
        // No break: the last block with a matching name wins; blocks with empty names are skipped.
        for (const auto& candidate : properties) {
          if (!candidate.name.empty() && text::SameText(candidate.name, column.name)) {
            block = &candidate;
          }
        }
        const accessdb::Property* required = block ? block->Find("Required") : nullptr;
        const accessdb::Property* default_value = block ? block->Find("DefaultValue") : nullptr;
        // A key column is not null even without a Required property.
        bool not_null = Contains(key_columns, column.name) ||
                        (required && !required->value.IsNull() && required->value.integer != 0);
        std::string type = DataTypeText(column);
        std::size_t length = 0;
        if (column.type == accessdb::ColumnType::kText) {
          // Text length is stored in bytes, two per character: 510 gives 255.
          length = column.length / 2;
        } else if (column.type == accessdb::ColumnType::kBinary) {
          length = column.length;
        } else {
          length = accessdb::FixedValueSize(column.type);
        }
        bool decimal = column.type == accessdb::ColumnType::kDecimal;
        std::vector<Value> row = table_prefix(table.Name());
        row.push_back(Text(column.name));
        // POSITION counts every column, so a column picked out by COLUMN_NAME keeps its real
        // position.
        row.push_back(Integer(static_cast<std::int64_t>(i + 1)));
        row.push_back(Text(type));
        row.push_back(Integer(static_cast<std::int64_t>(length)));
        row.push_back(decimal ? Integer(column.precision) : Value());
        row.push_back(decimal ? Integer(column.scale) : Value());
        // NULLABLE is 0 for a not-null column, 1 otherwise.
        row.push_back(Integer(not_null ? 0 : 1));
        // Only a text default is reported; any other kind of default, or none, gives null.
        row.push_back(default_value && default_value->value.kind == ValueKind::kText
                          ? Text(default_value->value.bytes)
                          : Value());
        rows_.push_back(std::move(row));
      }
    });
  } else if (text::SameText(kind_, "Indexes") || text::SameText(kind_, "IndexColumns")) {
    bool with_columns = text::SameText(kind_, "IndexColumns");
    columns = with_columns
                  ? std::vector<std::string>{"TABLE_CATALOG", "TABLE_SCHEMA", "TABLE_NAME",
                                             "INDEX_NAME",    "COLUMN_NAME",  "COLUMN_POSITION",
                                             "SORT_ORDER"}
                  : std::vector<std::string>{"TABLE_CATALOG", "TABLE_SCHEMA", "TABLE_NAME",
                                             "INDEX_CATALOG", "INDEX_SCHEMA", "INDEX_NAME",
                                             "UNIQUE"};
    for_each_table([&](accessdb::Table& table) {
      const accessdb::TableDefinition& definition = table.Definition();
      for (const auto& index : definition.logical_indexes) {
        if (!index_restriction.empty() && !text::SameText(index.name, index_restriction)) {
          continue;
        }
        const accessdb::RealIndexDefinition* real = RealIndexOf(definition, index);
        // A logical index with no real index is skipped in both kinds.
        if (!real) continue;
        if (!with_columns) {
          std::vector<Value> row = table_prefix(table.Name());
          row.push_back(Text(catalog));
          row.push_back(Text(""));
          row.push_back(Text(index.name));
          // A primary key counts as unique even when its real index is not flagged unique.
          row.push_back(
              Boolean(real->IsUnique() || index.kind == accessdb::IndexKind::kPrimaryKey));
          rows_.push_back(std::move(row));
          continue;
        }
        std::int64_t position = 0;
        for (const auto& index_column : real->columns) {
          std::vector<Value> row = table_prefix(table.Name());
          row.push_back(Text(index.name));
          row.push_back(Text(ColumnName(definition, index_column.column_number)));
          // Positions restart at 1 for each index.
          row.push_back(Integer(++position));
          row.push_back(Text(index_column.ascending ? "A" : "D"));
          rows_.push_back(std::move(row));
        }
      }
    });
  } else if (text::SameText(kind_, "SpecialColumns")) {
    columns = {"TABLE_CATALOG", "TABLE_SCHEMA", "TABLE_NAME", "COLUMN_NAME", "COLUMN_POSITION"};
    for_each_table([&](accessdb::Table& table) {
      // RowKeyColumns opens the table again by name, independently of the table being visited.
      for (const RowKeyColumn& column : RowKeyColumns(database, table.Name())) {
        std::vector<Value> row = table_prefix(table.Name());
        row.push_back(Text(column.name));
        row.push_back(Integer(static_cast<std::int64_t>(column.position + 1)));
        rows_.push_back(std::move(row));
      }
    });
  } else {
    // Raised after Close, so the metadata stays inactive with no fields.
    throw accessdb::sql::DatabaseError("Unknown metadata kind \"" + kind_ + "\".");
  }

  for (const std::string& name : columns) {
    // Columns not named here are wide strings; every field has size 0 and no table column.
    TFieldType type = TFieldType::ftWideString;
    if (name == "POSITION" || name == "DATA_LENGTH" || name == "DATA_PRECISION" ||
        name == "DATA_SCALE" || name == "NULLABLE" || name == "COLUMN_POSITION") {
      type = TFieldType::ftInteger;
    } else if (name == "UNIQUE") {
      type = TFieldType::ftBoolean;
    }
    fields_.push_back(std::make_unique<TUniField>(name, type, 0, std::string()));
  }
  active_ = true;
  // Loads row 0, or null values when there are no rows, and sets Eof for an empty result.
  First();
}

TUniField& TUniMetaData::FieldByName(std::string_view name) {
  for (auto& field : fields_) {
    if (text::SameText(field->FieldName(), name)) return *field;
  }
  // Matches without regard to ASCII case; an unknown name raises.
  throw accessdb::sql::UnknownColumnError(name);
}

void TUniMetaData::LoadCurrentRow() {
  for (std::size_t i = 0; i < fields_.size(); ++i) {
    // Past the last row the fields get default values; SetModified(false) undoes the flag SetValue
    // set.
    fields_[i]->SetValue(current_ < rows_.size() ? rows_[current_][i] : Value());
    fields_[i]->SetModified(false);
  }
}

void TUniMetaData::First() {
  current_ = 0;
  // An empty result is at Eof right away.
  eof_ = rows_.empty();
  LoadCurrentRow();
}

void TUniMetaData::Next() {
  if (eof_) return;
  // On the last row Next only sets Eof; current_ and the fields keep the last row's values.
  if (current_ + 1 < rows_.size()) {
    ++current_;
    LoadCurrentRow();
  } else {
    eof_ = true;
  }
}

}  // namespace vellutab
