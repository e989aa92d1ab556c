#pragma once

// What the create-table dialog decides without widgets: the rows it proposes from a field list or
// an existing table, the checks of the user's input with their messages, and the table
// description it hands the table creator.

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "database/table_info.h"

namespace vellutab {

class TTableCreator;

struct TColumnRow {
  std::string Name;
  std::string Type;
  std::string Default;
  bool NotNull = false;
  bool PrimaryKey = false;
  bool AutoIncrement = false;
};

// The index kinds in the order of the dialog's list.
inline constexpr const char* kIndexKinds[] = {"UNIQUE", "NON_UNIQUE"};

struct TIndexRow {
  std::string Name;
  std::string Columns;  // names joined by ","
  int Kind = -1;        // position in kIndexKinds; -1 for none
};

struct TCreateTableInput {
  std::string Schema;
  std::string TableName;
  std::vector<TColumnRow> Columns;
  std::vector<TIndexRow> Indexes;
};

// Where the dialog puts the focus for a refused input.
enum class TInputPlace { TableName, ColumnGrid, ColumnName, ColumnType, PrimaryKey, IndexGrid };

struct TInputProblem {
  std::string Message;
  TInputPlace Place = TInputPlace::TableName;
  int Row = -1;  // 0-based row of the grid, -1 for none
};

// The first refusal of the input, in the dialog's order of checks; none when it may be built.
// A large-object column marked as key is refused; the dialog then unticks its "Primary Key".
std::optional<TInputProblem> CheckCreateTableInput(TTableCreator& creator,
                                                   const TCreateTableInput& input);

// The table description of the input: trimmed names, types and defaults, flags as "-1"/"0",
// index kinds "UNIQUE" or "NON_UNIQUE".
std::unique_ptr<TTableInfo> CollectTableInfo(const TCreateTableInput& input);

// A cleaned field name made unique among `taken` (letter case ignored): a name of up to the
// creator's field length less four characters gets "_1" appended, a longer one is cut there and
// gets "_" and the number after its cut part's "_" plus one, or "_1".
std::string UniqueFieldName(TTableCreator& creator, const std::string& name,
                            const std::vector<std::string>& taken);

// One row per name=type entry: unique cleaned names, the type or the creator's default.
std::vector<TColumnRow> ColumnRowsFromFieldList(
    TTableCreator& creator, const std::vector<std::pair<std::string, std::string>>& fields);

// The rows of an existing table: its columns with their flags and defaults, and its indexes.
TCreateTableInput InputFromStructure(TTableCreator& creator, const TTableInfo& info);

}  // namespace vellutab
