#include "accessdb/sql/table_module.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <utility>

#include <sqlite3.h>

#include "accessdb/sql/dialect.h"
#include "accessdb/sql/messages.h"
#include "accessdb/storage/index_reader.h"
#include "platform/text.h"

namespace vellutab::accessdb::sql {
namespace {

// An index whose leading column can answer "column = value": the column's position and the
// index's place among the table's real indexes.
struct Seekable {
  std::size_t column = 0;
  std::size_t real_index = 0;
  bool ranges = false;  // key bytes sort as the values do: ascending numbers and dates
  bool unique = false;  // a unique index of this column alone: a lookup finds one row at most
};

// What an index plan looks up, kept in the plan number above the index's place.
constexpr int kEqual = 0;
constexpr int kFrom = 1;  // a lower bound
constexpr int kUpTo = 2;  // an upper bound
constexpr int kBetween = kFrom | kUpTo;
constexpr int kModeShift = 16;

}  // namespace

// Walks either the whole table (rows) or the rows an index lookup found (found, by pointer).
struct AccessCursor {
  sqlite3_vtab_cursor base{};
  std::unique_ptr<Table> table;
  std::optional<TableCursor> rows;
  bool by_index = false;
  std::vector<RowPointer> found;
  std::size_t next_found = 0;
  RowPointer position;
  std::vector<Value> row;      // the current row of an index lookup
  std::uint64_t row_read = 0;  // the generation (see ModuleContext) `row` was read at
  // Conditions on Date/Time columns this module checks itself (see BestIndex): column, SQLite's
  // operator code, the bound as an OLE date.
  struct DateCondition {
    std::size_t column;
    int op;
    double bound;
  };
  std::vector<DateCondition> date_conditions;
  bool at_end = true;
};

// One declared Access table: what its scans, lookups and writes need.
struct AccessTable {
  sqlite3_vtab base{};  // first, so that SQLite's pointer converts back
  ModuleContext* context = nullptr;
  // The row an index lookup read last, kept when its cursor closed: SQLite updates the one row
  // a unique lookup finds after closing the cursor, and the update takes the row's old values
  // from here instead of reading them again.
  struct HeldRow {
    RowPointer where;
    std::uint64_t generation = 0;  // see ModuleContext
    std::vector<Value> values;
  };
  std::optional<HeldRow> held;
  std::string name;
  std::vector<ColumnDefinition> columns;
  std::vector<bool> required;
  std::vector<Seekable> seekable;
  bool system = false;  // a system table: read, never written
  sqlite3* db = nullptr;
  std::vector<std::string> expressions;  // per column: a calculated column's Expression, else ""
};

namespace {

AccessTable* TableOf(sqlite3_vtab* vtab) {
  return reinterpret_cast<AccessTable*>(vtab);
}

AccessCursor* CursorOf(sqlite3_vtab_cursor* cursor) {
  return reinterpret_cast<AccessCursor*>(cursor);
}

std::string HexName(std::string_view name) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out = "x";  // a module argument must be one token, so it starts with a letter
  for (unsigned char c : name) {
    out += kHex[c >> 4];
    out += kHex[c & 15];
  }
  return out;
}

std::string NameFromHex(std::string_view hex) {
  std::string out;
  for (std::size_t i = 1; i + 1 < hex.size(); i += 2) {
    out += static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16));
  }
  return out;
}

void SetError(sqlite3_vtab* vtab, const char* message) {
  sqlite3_free(vtab->zErrMsg);
  vtab->zErrMsg = sqlite3_mprintf("%s", message);
}

// Required: the column's Required property, or a column of a required (primary key) index.
std::vector<bool> RequiredColumns(const Table& table) {
  const TableDefinition& definition = table.Definition();
  std::vector<bool> required(definition.columns.size(), false);
  try {
    for (const PropertyBlock& block : table.Properties()) {
      const Property* property = block.Find("Required");
      if (!property || property->value.integer == 0) continue;
      if (auto index = table.ColumnIndex(block.name); index && !block.name.empty()) {
        required[*index] = true;
      }
    }
  } catch (const Error&) {
    // Unreadable properties: the storage layer still refuses what the file cannot hold.
  }
  for (const RealIndexDefinition& index : definition.real_indexes) {
    if (!index.IsRequired()) continue;
    for (const IndexColumn& key : index.columns) {
      for (std::size_t i = 0; i < definition.columns.size(); ++i) {
        if (definition.columns[i].number == key.column_number) required[i] = true;
      }
    }
  }
  return required;
}

// Types whose keys we can build for a lookup. Numbers, dates and GUIDs encode exactly; a text key
// is the same for texts that differ only in case or trailing blanks (and for texts alike in
// their first 255 characters), so a lookup finds at least every row SQLite's comparison accepts.
bool LookupKeyType(ColumnType type) {
  switch (type) {
    case ColumnType::kByte:
    case ColumnType::kInteger:
    case ColumnType::kLong:
    case ColumnType::kBigInt:
    case ColumnType::kCurrency:
    case ColumnType::kSingle:
    case ColumnType::kDouble:
    case ColumnType::kDateTime:
    case ColumnType::kGuid:
    case ColumnType::kText:
      return true;
    default:
      return false;
  }
}

std::vector<Seekable> SeekableIndexes(const TableDefinition& definition) {
  std::vector<Seekable> seekable;
  for (std::size_t r = 0; r < definition.real_indexes.size(); ++r) {
    const RealIndexDefinition& index = definition.real_indexes[r];
    if (index.columns.empty()) continue;
    for (std::size_t c = 0; c < definition.columns.size(); ++c) {
      const ColumnDefinition& column = definition.columns[c];
      // Text keys are modelled for the English (1033) sort orders only.
      bool modelled = column.type != ColumnType::kText || column.sort_order == 1033;
      if (column.number == index.columns[0].column_number && LookupKeyType(column.type) &&
          modelled) {
        // Key order is value order for numbers and dates only (text keys follow Access's
        // collation, not SQLite's).
        bool ranges = index.columns[0].ascending && column.type != ColumnType::kGuid &&
                      column.type != ColumnType::kText;
        seekable.push_back({c, r, ranges, index.IsUnique() && index.columns.size() == 1});
      }
    }
  }
  return seekable;
}

Value FromSqlite(sqlite3_value* value);

std::vector<std::string> CalculatedExpressions(const Table& table) {
  const auto& columns = table.Definition().columns;
  std::vector<std::string> expressions(columns.size());
  if (std::none_of(columns.begin(), columns.end(),
                   [](const ColumnDefinition& c) { return c.IsCalculated(); })) {
    return expressions;
  }
  const std::vector<PropertyBlock> blocks = table.Properties();
  for (std::size_t i = 0; i < columns.size(); ++i) {
    if (!columns[i].IsCalculated()) continue;
    if (const Property* expression = FindProperty(blocks, columns[i].name, "Expression")) {
      expressions[i] = expression->value.bytes;
    }
  }
  return expressions;
}

std::unique_ptr<AccessTable> DescribeTable(sqlite3* db, ModuleContext& context,
                                           const std::string& name) {
  std::unique_ptr<Table> table = context.database->OpenTable(name);
  auto vtab = std::make_unique<AccessTable>();
  vtab->context = &context;
  vtab->name = table->Name();
  vtab->columns = table->Definition().columns;
  vtab->required = RequiredColumns(*table);
  vtab->seekable = SeekableIndexes(table->Definition());
  vtab->db = db;
  vtab->expressions = CalculatedExpressions(*table);
  return vtab;
}

int Connect(sqlite3* db, void* aux, int argc, const char* const* argv, sqlite3_vtab** out,
            char** error) {
  auto* context = static_cast<ModuleContext*>(aux);
  try {
    if (argc < 4) throw DatabaseError("The table module needs a table name.");
    std::unique_ptr<AccessTable> vtab = DescribeTable(db, *context, NameFromHex(argv[3]));
    vtab->system = argc > 4 && std::string_view(argv[4]) == "system";
    std::string declaration = "CREATE TABLE x(";
    for (std::size_t i = 0; i < vtab->columns.size(); ++i) {
      if (i > 0) declaration += ", ";
      const ColumnDefinition& column = vtab->columns[i];
      declaration += QuoteIdentifier(column.name) + " " + DeclaredType(column);
      // Access compares and sorts text without regard to letter case.
      if (column.type == ColumnType::kText || column.type == ColumnType::kMemo) {
        declaration += " COLLATE NOCASE";
      }
    }
    declaration += ")";
    if (int rc = sqlite3_declare_vtab(db, declaration.c_str()); rc != SQLITE_OK) {
      throw DatabaseError("Table \"" + vtab->name + "\" cannot be declared: " + sqlite3_errmsg(db));
    }
    *out = &vtab.release()->base;
    return SQLITE_OK;
  } catch (const std::exception& e) {
    *error = sqlite3_mprintf("%s", e.what());
    return SQLITE_ERROR;
  }
}

int Disconnect(sqlite3_vtab* vtab) {
  std::unique_ptr<AccessTable> owned(TableOf(vtab));  // made by Connect, freed here
  return SQLITE_OK;
}

bool IsComparison(unsigned char op) {
  return op == SQLITE_INDEX_CONSTRAINT_EQ || op == SQLITE_INDEX_CONSTRAINT_GT ||
         op == SQLITE_INDEX_CONSTRAINT_GE || op == SQLITE_INDEX_CONSTRAINT_LT ||
         op == SQLITE_INDEX_CONSTRAINT_LE;
}

int BestIndex(sqlite3_vtab* base, sqlite3_index_info* info) {
  AccessTable* vtab = TableOf(base);
  int next_argument = 1;
  info->idxNum = 0;
  // A full scan; equal costs let SQLite keep the written join order.
  info->estimatedCost = 1e6;
  info->estimatedRows = 1000000;
  // "column = value" on the leading column of an index we can build keys for: an index lookup.
  // SQLite still checks the constraint on every row found (omit stays 0), so the lookup only
  // needs to find every row that can match.
  bool planned = false;
  for (int i = 0; i < info->nConstraint && !planned; ++i) {
    const auto& constraint = info->aConstraint[i];
    if (!constraint.usable || constraint.op != SQLITE_INDEX_CONSTRAINT_EQ) continue;
    for (const Seekable& seekable : vtab->seekable) {
      if (static_cast<int>(seekable.column) != constraint.iColumn) continue;
      info->aConstraintUsage[i].argvIndex = next_argument++;
      info->idxNum = static_cast<int>(seekable.real_index) + 1;
      info->estimatedCost = 10;
      info->estimatedRows = 10;
      // One row at most lets SQLite update or delete it as it finds it, without first listing
      // the rows to change in a table of its own.
      if (seekable.unique) {
        info->estimatedRows = 1;
        info->idxFlags |= SQLITE_INDEX_SCAN_UNIQUE;
      }
      planned = true;
      break;
    }
  }
  // Ranges (> >= < <=) on an ascending numeric or date index: the bounds, lower first.
  for (const Seekable& seekable : vtab->seekable) {
    if (planned || !seekable.ranges) continue;
    int lower = -1, upper = -1;
    for (int i = 0; i < info->nConstraint; ++i) {
      const auto& constraint = info->aConstraint[i];
      if (!constraint.usable || constraint.iColumn != static_cast<int>(seekable.column)) continue;
      if (constraint.op == SQLITE_INDEX_CONSTRAINT_GT ||
          constraint.op == SQLITE_INDEX_CONSTRAINT_GE) {
        lower = i;
      } else if (constraint.op == SQLITE_INDEX_CONSTRAINT_LT ||
                 constraint.op == SQLITE_INDEX_CONSTRAINT_LE) {
        upper = i;
      }
    }
    if (lower < 0 && upper < 0) continue;
    int mode = (lower >= 0 ? kFrom : 0) | (upper >= 0 ? kUpTo : 0);
    if (lower >= 0) info->aConstraintUsage[lower].argvIndex = next_argument++;
    if (upper >= 0) info->aConstraintUsage[upper].argvIndex = next_argument++;
    info->idxNum = (static_cast<int>(seekable.real_index) + 1) | (mode << kModeShift);
    info->estimatedCost = mode == kBetween ? 1000 : 100000;
    info->estimatedRows = mode == kBetween ? 1000 : 100000;
    planned = true;
  }
  // Comparisons of Date/Time columns are checked here, not by SQLite: Access reads a text bound
  // as a date ("[When] = '2020-03-04'", a date key bound as text), where SQLite would compare a
  // number with a text and find nothing. Listed in idxStr as "column,operator,argument;".
  std::string conditions;
  for (int i = 0; i < info->nConstraint; ++i) {
    const auto& constraint = info->aConstraint[i];
    if (!constraint.usable || constraint.iColumn < 0 || !IsComparison(constraint.op) ||
        vtab->columns[static_cast<std::size_t>(constraint.iColumn)].type != ColumnType::kDateTime) {
      continue;
    }
    auto& usage = info->aConstraintUsage[i];
    if (usage.argvIndex == 0) usage.argvIndex = next_argument++;
    usage.omit = 1;
    conditions += std::to_string(constraint.iColumn) + "," + std::to_string(constraint.op) + "," +
                  std::to_string(usage.argvIndex - 1) + ";";
  }
  if (!conditions.empty()) {
    info->idxStr = sqlite3_mprintf("%s", conditions.c_str());
    info->needToFreeIdxStr = 1;
  }
  return SQLITE_OK;
}

int OpenCursor(sqlite3_vtab*, sqlite3_vtab_cursor** out) {
  *out = &std::make_unique<AccessCursor>().release()->base;
  return SQLITE_OK;
}

int CloseCursor(sqlite3_vtab_cursor* cursor) {
  std::unique_ptr<AccessCursor> owned(CursorOf(cursor));  // made by OpenCursor, freed here
  if (owned->by_index && !owned->row.empty()) {
    TableOf(cursor->pVtab)->held =
        AccessTable::HeldRow{owned->position, owned->row_read, std::move(owned->row)};
  }
  return SQLITE_OK;
}

// Moves to the next row of the scan or of the rows a lookup found.
void Advance(AccessCursor& cursor) {
  if (!cursor.by_index) {
    cursor.at_end = !cursor.rows->Next();
    if (!cursor.at_end) cursor.position = cursor.rows->Position();
    return;
  }
  cursor.at_end = true;
  while (cursor.next_found < cursor.found.size()) {
    RowPointer pointer = cursor.found[cursor.next_found++];
    if (auto row = cursor.table->ReadRow(pointer)) {
      cursor.row = std::move(*row);
      cursor.position = pointer;
      cursor.at_end = false;
      cursor.row_read = TableOf(cursor.base.pVtab)->context->generation;
      return;
    }
  }
}

Value CurrentValue(const AccessCursor& cursor, std::size_t column) {
  return cursor.by_index ? cursor.row.at(column) : cursor.rows->Get(column);
}

bool MeetsDateConditions(const AccessCursor& cursor) {
  for (const auto& condition : cursor.date_conditions) {
    Value value = CurrentValue(cursor, condition.column);
    if (value.IsNull()) return false;
    double date = value.real;
    bool met = false;
    switch (condition.op) {
      case SQLITE_INDEX_CONSTRAINT_EQ:
        met = date == condition.bound;
        break;
      case SQLITE_INDEX_CONSTRAINT_GT:
        met = date > condition.bound;
        break;
      case SQLITE_INDEX_CONSTRAINT_GE:
        met = date >= condition.bound;
        break;
      case SQLITE_INDEX_CONSTRAINT_LT:
        met = date < condition.bound;
        break;
      default:
        met = date <= condition.bound;
        break;
    }
    if (!met) return false;
  }
  return true;
}

int Next(sqlite3_vtab_cursor* base) {
  AccessCursor* cursor = CursorOf(base);
  try {
    do {
      Advance(*cursor);
    } while (!cursor->at_end && !MeetsDateConditions(*cursor));
    return SQLITE_OK;
  } catch (const std::exception& e) {
    SetError(base->pVtab, e.what());
    return SQLITE_ERROR;
  }
}

// The bound `wanted` as key bytes of `seekable`'s column: nothing when the column cannot hold it
// (`holdable` false) or it is null; `encodable` false when the key cannot be built.
struct Bound {
  std::vector<std::uint8_t> key;
  bool holdable = true;
  bool null = false;
  bool encodable = true;
};

Bound EncodeBound(AccessTable& vtab, const TableDefinition& definition, const Seekable& seekable,
                  sqlite3_value* wanted) {
  Bound bound;
  const RealIndexDefinition& index = definition.real_indexes[seekable.real_index];
  const ColumnDefinition& column = definition.columns[seekable.column];
  Value value;
  try {
    value = CoerceToColumn(column, FromSqlite(wanted), vtab.context->coercion);
  } catch (const Error&) {
    bound.holdable = false;
    return bound;
  }
  if (value.IsNull()) {
    bound.null = true;
    return bound;
  }
  try {
    bool ace = vtab.context->database->Header().format != FileFormat::kJet4;
    bound.key = EncodeIndexKey(definition, index, {value}, ace);
  } catch (const Error&) {
    bound.encodable = false;
  }
  return bound;
}

// Collects the rows an index plan may match: for equality every entry whose key starts with the
// value's key, for ranges every entry from the lower bound's key (or the first non-null entry)
// up to the upper bound's key, bounds included (SQLite checks the exact condition on each row).
// False when the lookup cannot be made, so that the caller scans instead.
bool LookUp(AccessTable& vtab, AccessCursor& cursor, const Seekable& seekable, int mode, int argc,
            sqlite3_value** argv) {
  const TableDefinition& definition = cursor.table->Definition();
  const RealIndexDefinition& index = definition.real_indexes[seekable.real_index];
  int expected = mode == kBetween ? 2 : 1;
  if (argc < expected || (mode != kEqual && !seekable.ranges)) return false;
  std::optional<Bound> lower, upper;
  if (mode == kEqual || (mode & kFrom) != 0)
    lower = EncodeBound(vtab, definition, seekable, argv[0]);
  if ((mode & kUpTo) != 0) upper = EncodeBound(vtab, definition, seekable, argv[expected - 1]);
  for (const auto* bound : {&lower, &upper}) {
    if (!*bound) continue;
    if ((*bound)->null) return true;  // a comparison with null is never true
    if (!(*bound)->encodable) return false;
    // A number compared with a text that is no number: SQLite's ordering of types decides, so
    // the table is scanned; an equality with such a value finds nothing.
    if (!(*bound)->holdable) return mode == kEqual;
  }
  std::vector<std::uint8_t> start = lower ? lower->key : std::vector<std::uint8_t>{0x7F};
  WalkIndexFrom(cursor.table->Pages(), definition, index, start, [&](const IndexEntry& entry) {
    if (mode == kEqual) {
      if (entry.key.size() < start.size() ||
          !std::equal(start.begin(), start.end(), entry.key.begin())) {
        return false;
      }
    } else if (upper) {
      std::size_t n = std::min(upper->key.size(), entry.key.size());
      if (std::lexicographical_compare(
              upper->key.begin(), upper->key.begin() + static_cast<std::ptrdiff_t>(n),
              entry.key.begin(), entry.key.begin() + static_cast<std::ptrdiff_t>(n))) {
        return false;
      }
    }
    cursor.found.push_back(entry.row);
    return true;
  });
  return true;
}

int Filter(sqlite3_vtab_cursor* base, int index_number, const char* conditions, int argc,
           sqlite3_value** argv) {
  AccessCursor* cursor = CursorOf(base);
  AccessTable* vtab = TableOf(base->pVtab);
  try {
    cursor->date_conditions.clear();
    bool nothing = false;  // a comparison with null: no row meets it
    for (std::string_view rest = conditions ? conditions : ""; !rest.empty();) {
      std::size_t end = rest.find(';');
      std::string item(rest.substr(0, end));
      rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
      int column = 0, op = 0, argument = 0;
      if (std::sscanf(item.c_str(), "%d,%d,%d", &column, &op, &argument) != 3 || argument >= argc) {
        continue;
      }
      Value bound = FromSqlite(argv[argument]);
      if (bound.IsNull()) {
        nothing = true;
        continue;
      }
      // A bound that is no date is an error, as in Access, not a silent empty result.
      Value date = CoerceToColumn(vtab->columns[static_cast<std::size_t>(column)], std::move(bound),
                                  vtab->context->coercion);
      cursor->date_conditions.push_back({static_cast<std::size_t>(column), op, date.real});
    }
    if (nothing) {
      cursor->rows.reset();
      cursor->by_index = true;
      cursor->found.clear();
      cursor->next_found = 0;
      cursor->at_end = true;
      return SQLITE_OK;
    }
    // Opened afresh for each scan: the definition (row count, page maps) changes with writes.
    cursor->rows.reset();
    cursor->found.clear();
    cursor->next_found = 0;
    cursor->by_index = false;
    cursor->table = vtab->context->database->OpenTable(vtab->name);
    if (index_number > 0) {
      auto real = static_cast<std::size_t>((index_number & ((1 << kModeShift) - 1)) - 1);
      int mode = index_number >> kModeShift;
      for (const Seekable& seekable : vtab->seekable) {
        if (seekable.real_index == real && real < cursor->table->Definition().real_indexes.size()) {
          cursor->by_index = LookUp(*vtab, *cursor, seekable, mode, argc, argv);
          break;
        }
      }
    }
    if (!cursor->by_index) cursor->rows.emplace(*cursor->table);
  } catch (const std::exception& e) {
    SetError(base->pVtab, e.what());
    return SQLITE_ERROR;
  }
  return Next(base);
}

int Eof(sqlite3_vtab_cursor* cursor) {
  return CursorOf(cursor)->at_end ? 1 : 0;
}

void ResultValue(sqlite3_context* result, const Value& value) {
  switch (value.kind) {
    case ValueKind::kNull:
      sqlite3_result_null(result);
      break;
    case ValueKind::kBoolean:
      sqlite3_result_int(result, value.integer != 0 ? -1 : 0);
      break;
    case ValueKind::kInteger:
      sqlite3_result_int64(result, value.integer);
      break;
    case ValueKind::kCurrency:
      sqlite3_result_double(result, static_cast<double>(value.integer) / 10000);
      break;
    case ValueKind::kSingle:
    case ValueKind::kDouble:
    case ValueKind::kDateTime:
      sqlite3_result_double(result, value.real);
      break;
    case ValueKind::kDecimal:
      sqlite3_result_double(result, std::strtod(DecimalToText(value.decimal).c_str(), nullptr));
      break;
    case ValueKind::kText:
    case ValueKind::kDateTimeExtended:
      sqlite3_result_text(result, value.bytes.data(), static_cast<int>(value.bytes.size()),
                          SQLITE_TRANSIENT);
      break;
    case ValueKind::kGuid: {
      std::string guid = GuidToText(value.bytes);
      sqlite3_result_text(result, guid.data(), static_cast<int>(guid.size()), SQLITE_TRANSIENT);
      break;
    }
    case ValueKind::kBinary:
      sqlite3_result_blob(result, value.bytes.data(), static_cast<int>(value.bytes.size()),
                          SQLITE_TRANSIENT);
      break;
  }
}

int Column(sqlite3_vtab_cursor* base, sqlite3_context* result, int column) {
  try {
    ResultValue(result, CurrentValue(*CursorOf(base), static_cast<std::size_t>(column)));
    return SQLITE_OK;
  } catch (const std::exception& e) {
    sqlite3_result_error(result, e.what(), -1);
    return SQLITE_ERROR;
  }
}

int Rowid(sqlite3_vtab_cursor* base, sqlite3_int64* out) {
  RowPointer position = CursorOf(base)->position;
  *out = (static_cast<sqlite3_int64>(position.page) << 8) | position.row;
  return SQLITE_OK;
}

RowPointer PointerOf(sqlite3_value* rowid) {
  auto id = static_cast<std::uint64_t>(sqlite3_value_int64(rowid));
  return {static_cast<PageNumber>(id >> 8), static_cast<std::uint8_t>(id & 0xFF)};
}

Value FromSqlite(sqlite3_value* value) {
  Value out;
  switch (sqlite3_value_type(value)) {
    case SQLITE_INTEGER:
      out.kind = ValueKind::kInteger;
      out.integer = sqlite3_value_int64(value);
      break;
    case SQLITE_FLOAT:
      out.kind = ValueKind::kDouble;
      out.real = sqlite3_value_double(value);
      break;
    case SQLITE_TEXT:
      out.kind = ValueKind::kText;
      out.bytes.assign(reinterpret_cast<const char*>(sqlite3_value_text(value)),
                       static_cast<std::size_t>(sqlite3_value_bytes(value)));
      break;
    case SQLITE_BLOB: {
      out.kind = ValueKind::kBinary;
      const void* bytes = sqlite3_value_blob(value);
      if (bytes) {
        out.bytes.assign(static_cast<const char*>(bytes),
                         static_cast<std::size_t>(sqlite3_value_bytes(value)));
      }
      break;
    }
    default:
      break;
  }
  return out;
}

// How many decimal places a computed number shows: none for whole numbers, those of its shortest
// 15-digit form for reals, those written for text; at most 28.
int DecimalPlaces(const Value& value) {
  std::string shown;
  if (value.kind == ValueKind::kDouble) {
    char text[64];
    std::snprintf(text, sizeof text, "%.15g", value.real);
    shown = text;
    if (shown.find('e') != std::string::npos) {
      int exponent = std::atoi(shown.c_str() + shown.find('e') + 1);
      std::size_t point = shown.find('.');
      int mantissa_places =
          point == std::string::npos ? 0 : static_cast<int>(shown.find('e') - point - 1);
      return std::clamp(mantissa_places - exponent, 0, 28);
    }
  } else if (value.kind == ValueKind::kText) {
    shown = value.bytes;
  }
  std::size_t point = shown.find('.');
  if (point == std::string::npos) return 0;
  std::size_t end = shown.find_first_not_of("0123456789", point + 1);
  return std::min(28,
                  static_cast<int>((end == std::string::npos ? shown.size() : end) - point - 1));
}

// Calculated column `at`'s result for the row `values`: its expression, translated from the
// Access dialect, run by SQLite over one row that names every column, then coerced to the result
// type. Raises DatabaseError naming the column and the expression when SQLite cannot run it.
Value ComputeCalculated(const AccessTable& vtab, std::size_t at, const std::vector<Value>& values) {
  const ColumnDefinition& column = vtab.columns[at];
  const std::string& expression = vtab.expressions[at];
  auto refuse = [&](const std::string& why) {
    return DatabaseError("The calculated column \"" + column.name + "\" cannot be computed from " +
                         (expression.empty() ? std::string("its missing expression")
                                             : "the expression " + expression) +
                         (why.empty() ? "" : ": " + why) + ".");
  };
  if (expression.empty()) throw refuse("");
  TranslatedSql translated;
  try {
    translated = TranslateToSqlite("SELECT " + expression);
  } catch (const Error& error) {
    throw refuse(error.what());
  }
  if (!translated.parameters.empty()) throw refuse("it names something that is not a column");
  std::string sql = "WITH \"row\" AS (SELECT ";
  for (std::size_t i = 0; i < vtab.columns.size(); ++i)
    sql += (i > 0 ? ", ?" : "?") + std::string(" AS ") + QuoteIdentifier(vtab.columns[i].name);
  sql += ") " + translated.sql + " FROM \"row\"";
  sqlite3_stmt* raw = nullptr;
  if (sqlite3_prepare_v2(vtab.db, sql.c_str(), -1, &raw, nullptr) != SQLITE_OK) {
    throw refuse(sqlite3_errmsg(vtab.db));
  }
  std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> statement(raw, sqlite3_finalize);
  for (std::size_t i = 0; i < values.size(); ++i)
    BindValue(statement.get(), static_cast<int>(i) + 1, values[i]);
  if (sqlite3_step(statement.get()) != SQLITE_ROW || sqlite3_column_count(statement.get()) != 1) {
    throw refuse(sqlite3_errmsg(vtab.db));
  }
  Value result = FromSqlite(sqlite3_column_value(statement.get(), 0));
  ColumnDefinition target = column;
  target.type = column.result_type.value_or(column.type);
  target.extra_flags = static_cast<std::uint8_t>(column.extra_flags & ~kColumnCalculated);
  if (target.type == ColumnType::kDecimal) {
    // A Decimal result keeps the scale its value has (up to 28 digits in all).
    target.precision = 28;
    target.scale = static_cast<std::uint8_t>(DecimalPlaces(result));
  }
  return CoerceToColumn(target, std::move(result), vtab.context->coercion);
}

// True when `given` is what this module showed SQLite for `stored` and that form loses digits
// (Decimal and Currency are shown as reals) or does not convert back (Date/Time Extended is shown
// as its stored text): an update that leaves such a column alone keeps the stored value.
bool ShownFormOf(const Value& given, const Value& stored) {
  if (stored.kind == ValueKind::kDateTimeExtended) {
    return given.kind == ValueKind::kText && given.bytes == stored.bytes;
  }
  if (given.kind != ValueKind::kDouble) return false;
  if (stored.kind == ValueKind::kDecimal) {
    return given.real == std::strtod(DecimalToText(stored.decimal).c_str(), nullptr);
  }
  if (stored.kind == ValueKind::kCurrency) {
    return given.real == static_cast<double>(stored.integer) / 10000;
  }
  return false;
}

// The values of a new or changed row, given one per column as SQLite hands them over (`before`:
// the row's stored values, for an update), coerced to the columns in place; calculated columns
// computed.
void CoerceRow(const AccessTable& vtab, std::vector<Value>& values,
               const std::vector<Value>* before) {
  values.resize(vtab.columns.size());
  for (std::size_t i = 0; i < vtab.columns.size(); ++i) {
    const ColumnDefinition& column = vtab.columns[i];
    Value& value = values[i];
    if (column.IsCalculated()) {
      value = Value{};  // computed below, from the other columns
      continue;
    }
    if (before != nullptr && i < before->size() && ShownFormOf(value, (*before)[i])) {
      value = (*before)[i];
      continue;
    }
    value = CoerceToColumn(column, std::move(value), vtab.context->coercion);
    if (value.IsNull() && !column.IsAutoNumber()) {
      if (column.type == ColumnType::kBoolean) {
        value.kind = ValueKind::kBoolean;  // Yes/No has no null: it is No
      } else if (vtab.required[i]) {
        throw RequiredError(column.name);
      }
    }
  }
  // In column order, then once more, so that a result built on a later calculated column settles.
  for (int pass = 0; pass < 2; ++pass) {
    for (std::size_t i = 0; i < vtab.columns.size(); ++i) {
      if (vtab.columns[i].IsCalculated()) values[i] = ComputeCalculated(vtab, i, values);
    }
  }
}

// The new values of an xUpdate call (argv[2] on), one per column of `vtab`, coerced.
std::vector<Value> RowValues(const AccessTable& vtab, int argc, sqlite3_value** argv,
                             const std::vector<Value>* before) {
  std::vector<Value> values(vtab.columns.size());
  for (std::size_t i = 0; i < values.size() && static_cast<int>(i) + 2 < argc; ++i)
    values[i] = FromSqlite(argv[i + 2]);
  CoerceRow(vtab, values, before);
  return values;
}

// Refuses a write to `vtab` when the database is read-only or the table a system table.
void CheckWritable(const AccessTable& vtab) {
  if (!vtab.context->database->Writable()) throw ReadOnlyError(vtab.context->path);
  if (vtab.system) {
    throw DatabaseError("Table \"" + vtab.name + "\" is a system table; it cannot be changed.");
  }
}

// Inserts the coerced `values` and logs the insert; returns where the row went.
RowPointer InsertLogged(const AccessTable& vtab, const std::vector<Value>& values) {
  ModuleContext& context = *vtab.context;
  RowPointer where = context.database->InsertRow(vtab.name, values);
  ++context.generation;
  context.log.changes.push_back({vtab.name, where, true, {}});
  return where;
}

// The stored values of the row at `where`: those an index lookup has just read when nothing was
// written since, else read again. Nothing when the row is gone.
std::optional<std::vector<Value>> StoredRow(AccessTable& vtab, RowPointer where) {
  std::optional<AccessTable::HeldRow> held = std::exchange(vtab.held, std::nullopt);
  if (held && held->where == where && held->generation == vtab.context->generation) {
    return std::move(held->values);
  }
  return vtab.context->database->OpenTable(vtab.name)->ReadRow(where);
}

int Update(sqlite3_vtab* base, int argc, sqlite3_value** argv, sqlite3_int64* rowid) {
  AccessTable* vtab = TableOf(base);
  ModuleContext& context = *vtab->context;
  try {
    CheckWritable(*vtab);
    if (argc == 1) {
      context.log.removals.push_back({vtab->name, PointerOf(argv[0])});
      return SQLITE_OK;
    }
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
      RowPointer where = InsertLogged(*vtab, RowValues(*vtab, argc, argv, nullptr));
      *rowid = (static_cast<sqlite3_int64>(where.page) << 8) | where.row;
      return SQLITE_OK;
    }
    if (sqlite3_value_int64(argv[0]) != sqlite3_value_int64(argv[1])) {
      throw NotSupportedError("Changing a row id");
    }
    RowPointer where = PointerOf(argv[0]);
    auto before = StoredRow(*vtab, where);
    if (!before) throw DatabaseError("The row to update is gone.");
    std::vector<Value> values = RowValues(*vtab, argc, argv, &*before);
    context.database->UpdateRow(vtab->name, where, values);
    ++context.generation;
    context.log.changes.push_back({vtab->name, where, false, std::move(*before)});
    return SQLITE_OK;
  } catch (const std::exception& e) {
    SetError(base, DatabaseError(e.what()).what());
    return SQLITE_ERROR;
  }
}

sqlite3_module MakeModule() {
  sqlite3_module module{};
  module.iVersion = 1;
  module.xCreate = Connect;
  module.xConnect = Connect;
  module.xBestIndex = BestIndex;
  module.xDisconnect = Disconnect;
  module.xDestroy = Disconnect;
  module.xOpen = OpenCursor;
  module.xClose = CloseCursor;
  module.xFilter = Filter;
  module.xNext = Next;
  module.xEof = Eof;
  module.xColumn = Column;
  module.xRowid = Rowid;
  module.xUpdate = Update;
  return module;
}

const sqlite3_module kModule = MakeModule();

}  // namespace

InsertTarget::InsertTarget(sqlite3* db, ModuleContext& context, const std::string& table)
    : table_(DescribeTable(db, context, table)) {}

InsertTarget::~InsertTarget() = default;

std::optional<std::size_t> InsertTarget::ColumnIndex(std::string_view name) const {
  for (std::size_t i = 0; i < table_->columns.size(); ++i) {
    if (text::SameText(table_->columns[i].name, name)) return i;
  }
  return std::nullopt;
}

std::size_t InsertTarget::ColumnCount() const {
  return table_->columns.size();
}

void InsertTarget::Insert(std::vector<Value>& values) {
  try {
    CheckWritable(*table_);
    CoerceRow(*table_, values, nullptr);
    InsertLogged(*table_, values);
  } catch (const std::exception& e) {
    throw DatabaseError(e.what());
  }
}

void AssignSqliteValue(const Value& value, Value& out) {
  // The text's buffer stays, so that binding a statement's parameters row after row allocates
  // nothing once the buffers have grown.
  out.kind = ValueKind::kNull;
  out.integer = 0;
  out.real = 0;
  out.bytes.clear();
  out.decimal = {};
  switch (value.kind) {
    case ValueKind::kNull:
      break;
    case ValueKind::kBoolean:
      out.kind = ValueKind::kInteger;
      out.integer = value.integer != 0 ? -1 : 0;
      break;
    case ValueKind::kInteger:
      out.kind = ValueKind::kInteger;
      out.integer = value.integer;
      break;
    case ValueKind::kCurrency:
      out.kind = ValueKind::kDouble;
      out.real = static_cast<double>(value.integer) / 10000;
      break;
    case ValueKind::kSingle:
    case ValueKind::kDouble:
    case ValueKind::kDateTime:
      if (std::isnan(value.real)) break;  // SQLite binds NaN as Null
      out.kind = ValueKind::kDouble;
      out.real = value.real;
      break;
    case ValueKind::kText:
    case ValueKind::kDateTimeExtended:
      out.kind = ValueKind::kText;
      out.bytes.assign(value.bytes);
      break;
    case ValueKind::kGuid:
      out.kind = ValueKind::kText;
      out.bytes = GuidToText(value.bytes);
      break;
    case ValueKind::kDecimal:
      out.kind = ValueKind::kText;
      out.bytes = DecimalToText(value.decimal);
      break;
    case ValueKind::kBinary:
      out.kind = ValueKind::kBinary;
      out.bytes.assign(value.bytes);
      break;
  }
}

void RegisterTableModule(sqlite3* db, ModuleContext& context) {
  sqlite3_create_module(db, "access", &kModule, &context);
}

std::string QuoteIdentifier(std::string_view name) {
  std::string out = "\"";
  for (char c : name) {
    out += c;
    if (c == '"') out += '"';
  }
  return out + "\"";
}

void BindValue(sqlite3_stmt* statement, int at, const Value& value) {
  switch (value.kind) {
    case ValueKind::kNull:
      sqlite3_bind_null(statement, at);
      break;
    case ValueKind::kBoolean:
      sqlite3_bind_int(statement, at, value.integer != 0 ? -1 : 0);
      break;
    case ValueKind::kInteger:
      sqlite3_bind_int64(statement, at, value.integer);
      break;
    case ValueKind::kCurrency:
      sqlite3_bind_double(statement, at, static_cast<double>(value.integer) / 10000);
      break;
    case ValueKind::kSingle:
    case ValueKind::kDouble:
    case ValueKind::kDateTime:
      sqlite3_bind_double(statement, at, value.real);
      break;
    case ValueKind::kText:
    case ValueKind::kDateTimeExtended:
      sqlite3_bind_text(statement, at, value.bytes.data(), static_cast<int>(value.bytes.size()),
                        SQLITE_TRANSIENT);
      break;
    case ValueKind::kGuid: {
      std::string guid = GuidToText(value.bytes);
      sqlite3_bind_text(statement, at, guid.data(), static_cast<int>(guid.size()),
                        SQLITE_TRANSIENT);
      break;
    }
    case ValueKind::kDecimal: {
      std::string digits = DecimalToText(value.decimal);
      sqlite3_bind_text(statement, at, digits.data(), static_cast<int>(digits.size()),
                        SQLITE_TRANSIENT);
      break;
    }
    case ValueKind::kBinary:
      sqlite3_bind_blob(statement, at, value.bytes.data(), static_cast<int>(value.bytes.size()),
                        SQLITE_TRANSIENT);
      break;
  }
}

std::string CreateVirtualTableSql(const std::string& name, bool system) {
  return "CREATE VIRTUAL TABLE " + QuoteIdentifier(name) + " USING access(" + HexName(name) +
         (system ? ", system)" : ")");
}

std::string DeclaredType(const ColumnDefinition& column) {
  switch (column.result_type.value_or(column.type)) {
    case ColumnType::kBoolean:
      return "BIT";
    case ColumnType::kByte:
      return "BYTE";
    case ColumnType::kInteger:
      return "SMALLINT";
    case ColumnType::kLong:
      return column.IsAutoNumber() ? "COUNTER" : "INTEGER";
    case ColumnType::kCurrency:
      return "CURRENCY";
    case ColumnType::kSingle:
      return "REAL";
    case ColumnType::kDouble:
      return "DOUBLE";
    case ColumnType::kDateTime:
    case ColumnType::kDateTimeExtended:
      return "DATETIME";
    case ColumnType::kBinary:
      return "VARBINARY(" + std::to_string(column.length) + ")";
    case ColumnType::kText:
      return "VARCHAR(" + std::to_string(column.length / 2) + ")";
    case ColumnType::kOle:
      return "LONGBINARY";
    case ColumnType::kMemo:
      return "LONGCHAR";
    case ColumnType::kGuid:
      return "GUID";
    case ColumnType::kDecimal:
      return "DECIMAL(" + std::to_string(column.precision) + "," + std::to_string(column.scale) +
             ")";
    case ColumnType::kBigInt:
      return "BIGINT";
    default:
      return "BINARY";
  }
}

}  // namespace vellutab::accessdb::sql
