/*
 * Checks the create-table dialog's input in a fixed order: the table name, then each column row,
 * then each index row. It returns the first refusal together with where the focus goes and which
 * row. CollectTableInfo turns the input into a TTableInfo. ColumnRowsFromFieldList and
 * InputFromStructure build proposed rows, giving each field a cleaned name made unique by
 * UniqueFieldName against the names already placed.
 */
#include "ui/logic/create_table_input.h"

#include <charconv>

#include "database/tables/table_creator.h"
#include "platform/settings_store.h"
#include "platform/text.h"

namespace vellutab {
namespace {

std::string Trimmed(const std::string& s) {
  return std::string(text::Trim(s));
}

std::string RowText(int row) {
  // Messages count rows from 1, so grid row 0 reads "1".
  return std::to_string(row + 1);
}

bool IsLobType(TTableCreator& creator, const std::string& type) {
  // The trimmed type must equal a large-object type name exactly, letter case included.
  for (const std::string& lob : creator.LobTypeNames()) {
    if (lob == type) return true;
  }
  return false;
}

std::optional<TInputProblem> CheckColumns(TTableCreator& creator,
                                          const std::vector<TColumnRow>& columns) {
  for (int row = 0; row < static_cast<int>(columns.size()); ++row) {
    const TColumnRow& column = columns[static_cast<std::size_t>(row)];
    const std::string name = Trimmed(column.Name);
    if (name.empty()) {
      return TInputProblem{"Please input Field Name, Row: " + RowText(row), TInputPlace::ColumnName,
                           row};
    }
    if (std::string reason = creator.CheckFieldName(name); !reason.empty()) {
      return TInputProblem{reason + " Row: " + RowText(row), TInputPlace::ColumnName, row};
    }
    const std::string type = Trimmed(column.Type);
    if (type.empty()) {
      return TInputProblem{"Please select Data Type, Row: " + RowText(row), TInputPlace::ColumnType,
                           row};
    }
    if (column.PrimaryKey && IsLobType(creator, type)) {
      return TInputProblem{"can not set primary key to data type " + type, TInputPlace::PrimaryKey,
                           row};
    }
    // Names here compare exactly after trimming, so "ID" and "id" both pass. A duplicate is
    // reported at the later row against the first earlier match: rows 0 and 2 both named "id" give
    // "at row 1 and row 3" with Row 2.
    for (int earlier = 0; earlier < row; ++earlier) {
      if (Trimmed(columns[static_cast<std::size_t>(earlier)].Name) != name) continue;
      return TInputProblem{"Duplicate column name \"" + name + "\" at row " + RowText(earlier) +
                               " and row " + RowText(row),
                           TInputPlace::ColumnName, row};
    }
  }
  return std::nullopt;
}

std::optional<TInputProblem> CheckIndexes(TTableCreator& creator,
                                          const std::vector<TIndexRow>& indexes) {
  for (int row = 0; row < static_cast<int>(indexes.size()); ++row) {
    const TIndexRow& index = indexes[static_cast<std::size_t>(row)];
    const std::string name = Trimmed(index.Name);
    if (name.empty()) {
      return TInputProblem{"Please input Index Name, Row: " + RowText(row), TInputPlace::IndexGrid,
                           row};
    }
    if (std::string reason = creator.CheckIndexName(name); !reason.empty()) {
      return TInputProblem{reason + " Row: " + RowText(row), TInputPlace::IndexGrid, row};
    }
    // Only the presence of columns is checked; the kind is not.
    if (Trimmed(index.Columns).empty()) {
      return TInputProblem{"Please input Columns, Row: " + RowText(row), TInputPlace::IndexGrid,
                           row};
    }
    for (int earlier = 0; earlier < row; ++earlier) {
      if (Trimmed(indexes[static_cast<std::size_t>(earlier)].Name) != name) continue;
      return TInputProblem{"Duplicate index name \"" + name + "\" at row " + RowText(earlier) +
                               " and row " + RowText(row),
                           TInputPlace::IndexGrid, row};
    }
  }
  return std::nullopt;
}

// The next candidate of a name that is taken.
std::string NextCandidate(const std::string& name, std::size_t short_length) {
  // Example with short_length 6: a taken "amount" becomes "amount_1", and "id_1" becomes "id_1_1"
  // because it is still short.
  if (text::CharCount(name) <= short_length) return name + "_1";
  // Past the short length, the name is cut to short_length characters and the rest decides the
  // number: "amount_1" gives "amount_2", and "quantity" gives "quanti_1".
  const std::string head(text::LeftChars(name, short_length));
  const std::string_view rest = std::string_view(name).substr(head.size());
  int number = 0;
  if (rest.size() > 1 && rest.front() == '_') {
    const std::string_view digits = rest.substr(1);
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    // The whole rest after "_" must parse. Letters, a lone "_" or a number too large for int fall
    // through to "_1".
    if (error == std::errc() && end == digits.data() + digits.size()) {
      return head + "_" + std::to_string(number + 1);
    }
  }
  return head + "_1";
}

bool IsTaken(const std::string& name, const std::vector<std::string>& taken) {
  for (const std::string& other : taken) {
    // Letter case is ignored here, unlike in the grids' duplicate checks.
    if (text::SameText(other, name)) return true;
  }
  return false;
}

}  // namespace

std::optional<TInputProblem> CheckCreateTableInput(TTableCreator& creator,
                                                   const TCreateTableInput& input) {
  const std::string table = Trimmed(input.TableName);
  if (table.empty()) return TInputProblem{"Please input Table Name", TInputPlace::TableName};
  if (std::string reason = creator.CheckTableName(table); !reason.empty()) {
    return TInputProblem{reason, TInputPlace::TableName};
  }
  if (input.Columns.empty()) return TInputProblem{"No Field, Please add", TInputPlace::ColumnGrid};
  if (auto problem = CheckColumns(creator, input.Columns)) return problem;
  // Index rows are checked only once every column passes; with no index rows there is no refusal.
  return CheckIndexes(creator, input.Indexes);
}

// Builds without checking, so empty or duplicate names go through as they are.
std::unique_ptr<TTableInfo> CollectTableInfo(const TCreateTableInput& input) {
  auto info = std::make_unique<TTableInfo>(input.Schema, Trimmed(input.TableName));
  for (const TColumnRow& column : input.Columns) {
    const std::string name = Trimmed(column.Name);
    info->FieldNames.push_back(name);
    info->FieldTypes.SetValue(name, Trimmed(column.Type));
    info->NotNulls.SetValue(name, BoolToText(column.NotNull));
    info->PrimaryKeys.SetValue(name, BoolToText(column.PrimaryKey));
    info->AutoIncrements.SetValue(name, BoolToText(column.AutoIncrement));
    info->DefaultValues.SetValue(name, Trimmed(column.Default));
  }
  for (const TIndexRow& index : input.Indexes) {
    // Index names are used as keys as given, untrimmed, unlike field names.
    info->IndexColumns.SetValue(index.Name, Trimmed(index.Columns));
    // Kind 0 is UNIQUE; every other value, -1 included, becomes NON_UNIQUE.
    info->IndexKinds.SetValue(index.Name, index.Kind == 0 ? kIndexKinds[0] : kIndexKinds[1]);
  }
  return info;
}

std::string UniqueFieldName(TTableCreator& creator, const std::string& name,
                            const std::vector<std::string>& taken) {
  // Example: a maximum field length of 30 gives a short length of 26.
  const auto short_length = static_cast<std::size_t>(creator.MaxFieldNameLength() - 4);
  std::string candidate = creator.CleanFieldName(name);
  // Each round tries the next candidate until one is free. Example with short length 26: "amount",
  // with "amount" and "AMOUNT_1" taken, becomes "amount_1", which is taken regardless of case, so
  // the result is "amount_1_1".
  while (IsTaken(candidate, taken))
    candidate = NextCandidate(candidate, short_length);
  return candidate;
}

std::vector<TColumnRow> ColumnRowsFromFieldList(
    TTableCreator& creator, const std::vector<std::pair<std::string, std::string>>& fields) {
  std::vector<TColumnRow> rows;
  std::vector<std::string> taken;
  for (const auto& [name, type] : fields) {
    TColumnRow row;
    row.Name = UniqueFieldName(creator, name, taken);
    row.Type = type.empty() ? creator.DefaultFieldType() : type;
    // Names enter the taken list in order, so of two names that are equal after cleaning, the
    // first keeps it and the later one gets the suffix.
    taken.push_back(row.Name);
    rows.push_back(std::move(row));
  }
  return rows;
}

TCreateTableInput InputFromStructure(TTableCreator& creator, const TTableInfo& info) {
  TCreateTableInput input;
  input.Schema = info.Schema;
  input.TableName = creator.CleanTableName(info.TableName);
  // A table without fields returns before its indexes are read, so it gets no index rows either.
  if (info.FieldNames.empty()) return input;
  std::vector<std::string> taken;
  for (const std::string& field : info.FieldNames) {
    TColumnRow row;
    row.Name = UniqueFieldName(creator, field, taken);
    // Type, default and flags are looked up by the field's original name, not by the unique name
    // given to the row.
    const std::string type = info.FieldTypes.Value(field);
    row.Type = type.empty() ? creator.DefaultFieldType() : type;
    row.Default = info.DefaultValues.Value(field);
    row.NotNull = info.IsNotNull(field);
    row.PrimaryKey = info.IsPrimaryKey(field);
    row.AutoIncrement = info.IsAutoIncrement(field);
    taken.push_back(row.Name);
    input.Columns.push_back(std::move(row));
  }
  for (const auto& [name, columns] : info.IndexColumns.Entries()) {
    TIndexRow row;
    // Index names are kept as stored; only the column list is adjusted by the creator.
    row.Name = name;
    row.Columns = creator.AdjustName(columns);
    const std::string kind = info.IndexKinds.Value(name);
    // A stored kind that is neither text gives -1, meaning no selection in the dialog's list.
    row.Kind = kind == kIndexKinds[0] ? 0 : kind == kIndexKinds[1] ? 1 : -1;
    input.Indexes.push_back(std::move(row));
  }
  return input;
}

}  // namespace vellutab
