#pragma once

// The SQLite virtual-table module over the Access tables of one storage Database. Each user table
// is declared with its columns and a type each (Access type names, see DeclaredType in coercion.h),
// so that a result column tells which Access type it came from. Row ids are page << 8 | row slot.
//
// Values as SQLite sees them: Yes/No -1 or 0 (as Access shows them), whole numbers as integers,
// Currency, Single, Double, Decimal and Date/Time as reals (dates as OLE automation dates), Text
// and Memo as text compared and sorted without regard to ASCII letter case (COLLATE NOCASE), GUIDs
// as "{...}" text, Binary and OLE Object as blobs.
//
// Lookups: "column = value" on the leading column of an index over a number, date, GUID or text
// (English sort orders) and ranges on an ascending number or date index read the index; SQLite
// checks the exact condition on every row found. Everything else scans. Comparisons of Date/Time
// columns are checked by the module, reading a text bound as a date.
//
// Writes go to the Database's open transaction, values coerced as coercion.h says. Inserts and
// updates are applied at once and logged so that a failing statement can be undone; deletes are
// collected and applied when the statement has run (see WriteLog). Calculated columns are computed
// from their Expression property by SQLite over the row's values (after the Access dialect's
// translation), whatever the statement gives them; an expression SQLite cannot run refuses the
// row, naming the column and the expression.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "accessdb/sql/coercion.h"
#include "accessdb/storage/database.h"

struct sqlite3;
struct sqlite3_stmt;

namespace vellutab::accessdb::sql {

// What the statements running now have changed; the connection finishes or undoes it.
struct WriteLog {
  struct Change {
    std::string table;
    RowPointer row;
    bool inserted = false;  // else updated, `before` holding the old values
    std::vector<Value> before;
  };
  struct Removal {
    std::string table;
    RowPointer row;
  };
  std::vector<Change> changes;
  std::vector<Removal> removals;

  // Forgets the entries, keeping the room they took for the next statement.
  void Clear() {
    changes.clear();
    removals.clear();
  }
};

// Shared by every table of the module; owned by the connection, which outlives the tables.
struct ModuleContext {
  Database* database = nullptr;
  CoercionContext coercion;
  std::string path;  // for messages
  WriteLog log;
  // Changes with every statement that may write and every row the module writes: a row read at
  // one generation is what the table holds while it lasts.
  std::uint64_t generation = 0;
};

struct AccessTable;

// One Access table as the module's INSERT writes it, for the plain inserts of bound values that a
// connection runs without SQLite ("INSERT INTO t (a, b) VALUES (:a, :b)"): the same coercion,
// errors and write log as an insert through SQLite.
class InsertTarget {
 public:
  // Raises as opening the table does.
  InsertTarget(sqlite3* db, ModuleContext& context, const std::string& table);
  ~InsertTarget();
  InsertTarget(const InsertTarget&) = delete;
  InsertTarget& operator=(const InsertTarget&) = delete;

  // The place of the column `name` (ASCII case ignored); nothing when the table has none.
  std::optional<std::size_t> ColumnIndex(std::string_view name) const;
  std::size_t ColumnCount() const;
  // Inserts one row: `values` holds one value per column (null where the statement names none)
  // in the form SQLite hands bound values over (AssignSqliteValue); they are coerced in place.
  // Raises the catalogue's errors.
  void Insert(std::vector<Value>& values);

 private:
  std::unique_ptr<AccessTable> table_;
};

// Sets `out` to `value` as SQLite gives a bound value back to the module: Yes/No as -1 or 0,
// Currency, Single and Date/Time as reals (NaN as Null), GUIDs and Decimals as their texts (see
// BindValue).
void AssignSqliteValue(const Value& value, Value& out);

// Registers the module "access" on `db`. `context` must outlive the handle.
void RegisterTableModule(sqlite3* db, ModuleContext& context);

// The statement that declares the Access table `name` as a virtual table of the module; a
// `system` table can be read but not changed.
std::string CreateVirtualTableSql(const std::string& name, bool system = false);

// Binds `value` to parameter `at` (1-based) of `statement` in the form this module gives SQLite
// (see above); Decimal as its digits.
void BindValue(sqlite3_stmt* statement, int at, const Value& value);

// `name` as a double-quoted SQLite identifier.
std::string QuoteIdentifier(std::string_view name);

}  // namespace vellutab::accessdb::sql
