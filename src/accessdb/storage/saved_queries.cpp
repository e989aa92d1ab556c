/*
 * Rebuilds the SQL text of each saved query from its MSysQueries rows. ReadSavedQueries scans
 * MSysQueries once, groups the rows by ObjectId, and then walks the catalog. For each query entry
 * it sorts that query's rows by Order and hands them to a QueryBuilder. QueryBuilder reads only
 * that row list. Sql picks a statement shape from the type row's Flag and assembles it from the
 * PARAMETERS, Head, column-list, From and Tail pieces, each of which finds its rows by attribute
 * number.
 */
#include "accessdb/storage/saved_queries.h"

#include <algorithm>
#include <map>

namespace vellutab::accessdb {

namespace {

enum Attribute : int {
  kType = 1,
  kParameter = 2,
  kOptions = 3,
  kInput = 5,
  kColumn = 6,
  kJoin = 7,
  kWhere = 8,
  kGroupBy = 9,
  kHaving = 10,
  kOrderBy = 11,
};

enum QueryType : int {
  kSelect = 1,
  kMakeTable = 2,
  kAppend = 3,
  kUpdate = 4,
  kDelete = 5,
  kCrosstab = 6,
  kDataDefinition = 7,
  kPassThrough = 8,
  kUnion = 9,
};

// One MSysQueries row as read; Order is kept as raw bytes so the rows can be sorted by it
// byte-wise.
struct QueryRow {
  int attribute = 0;
  std::string order;
  std::string name1, name2, expression;
  int flag = 0;
};

// Leaves a name bare when it is non-empty and every byte is a letter, digit, underscore or a byte
// of 0x80 and above (so UTF-8 text passes); otherwise wraps it in brackets. "Order Details"
// becomes "[Order Details]", and an empty name becomes "[]".
std::string Identifier(const std::string& name) {
  bool plain = !name.empty() && std::all_of(name.begin(), name.end(), [](unsigned char c) {
    return std::isalnum(c) || c == '_' || c >= 0x80;
  });
  return plain ? name : "[" + name + "]";
}

// Puts the separator only between parts: no parts give an empty string, and one part is returned
// unchanged.
std::string Join(const std::vector<std::string>& parts, const char* separator) {
  std::string out;
  for (std::size_t i = 0; i < parts.size(); ++i)
    out += (i ? separator : "") + parts[i];
  return out;
}

// Turns a parameter row's Flag into the type word written after its name in PARAMETERS; any code
// not listed here, 13 and 14 included, gives "Value".
std::string ParameterType(int flag) {
  switch (flag) {
    case 1:
      return "Bit";
    case 2:
      return "Byte";
    case 3:
      return "Short";
    case 4:
      return "Long";
    case 5:
      return "Currency";
    case 6:
      return "IEEESingle";
    case 7:
      return "IEEEDouble";
    case 8:
      return "DateTime";
    case 9:
      return "Binary";
    case 10:
      return "Text (255)";
    case 11:
      return "LongBinary";
    case 12:
      return "Memo";
    case 15:
      return "Guid";
    default:
      return "Value";
  }
}

class QueryBuilder {
 public:
  // Expects the rows already sorted; First and All keep that order, so the first matching row is
  // the one with the lowest Order.
  explicit QueryBuilder(std::vector<QueryRow> rows) : rows_(std::move(rows)) {}

  // Uses the Flag of the first attribute-1 row; a query without one gets 0 and falls to the select
  // branch of Sql.
  int Type() const {
    const QueryRow* row = First(kType);
    return row ? row->flag : 0;
  }

  std::string Sql() const {
    int type = Type();
    // DDL and pass-through queries return their stored text unchanged, with no PARAMETERS clause
    // and no ";" added; union queries return early with their own ";".
    if (type == kDataDefinition || type == kPassThrough) {
      const QueryRow* row = First(kType);
      return row ? row->expression : std::string();
    }
    if (type == kUnion) return Union();
    std::string sql = Parameters();
    switch (type) {
      case kMakeTable:
        sql += "SELECT " + Head() + Join(Columns(false), ", ") + " INTO " + Identifier(Target()) +
               From() + Tail();
        break;
      case kAppend: {
        std::vector<std::string> targets, values;
        // Append pairs each output column's target (Name2) with its expression at the same
        // position, so the INSERT column list and the SELECT list line up one to one.
        for (const auto* row : All(kColumn)) {
          targets.push_back(row->name2);
          values.push_back(row->expression);
        }
        sql += "INSERT INTO " + Identifier(Target()) + " (" + Join(targets, ", ") + ")\nSELECT " +
               Head() + Join(values, ", ") + From() + Tail();
        break;
      }
      case kUpdate: {
        std::vector<std::string> sets;
        for (const auto* row : All(kColumn))
          sets.push_back(row->name2 + " = " + row->expression);
        // From() begins with "\nFROM "; cutting that prefix off leaves the joined inputs to follow
        // UPDATE directly, e.g. "UPDATE Orders\nSET Price = Price*2".
        std::string from = From();
        sql += "UPDATE " + from.substr(std::string("\nFROM ").size()) + "\nSET " +
               Join(sets, ", ") + Tail();
        break;
      }
      case kDelete:
        sql += "DELETE " + Join(Columns(false), ", ") + From() + Tail();
        break;
      case kCrosstab:
        sql += Crosstab();
        break;
      default:
        sql += "SELECT " + Head() + Join(Columns(false), ", ") + From() + Tail();
        break;
    }
    return sql + ";";
  }

 private:
  // First and All return pointers into rows_, which stay valid as long as the builder lives.
  const QueryRow* First(int attribute) const {
    for (const auto& row : rows_) {
      if (row.attribute == attribute) return &row;
    }
    return nullptr;
  }
  std::vector<const QueryRow*> All(int attribute) const {
    std::vector<const QueryRow*> out;
    for (const auto& row : rows_) {
      if (row.attribute == attribute) out.push_back(&row);
    }
    return out;
  }
  int Options() const {
    const QueryRow* row = First(kOptions);
    return row ? row->flag : 0;
  }
  std::string Target() const {
    const QueryRow* row = First(kType);
    return row ? row->name1 : std::string();
  }

  // Example: a row (2, Name1 "Start Date", Flag 8) gives "PARAMETERS [Start Date] DateTime;\n".
  std::string Parameters() const {
    std::vector<std::string> parameters;
    for (const auto* row : All(kParameter)) {
      parameters.push_back(Identifier(row->name1) + " " + ParameterType(row->flag));
    }
    return parameters.empty() ? std::string() : "PARAMETERS " + Join(parameters, ", ") + ";\n";
  }

  // DISTINCT / DISTINCTROW / TOP n [PERCENT].
  std::string Head() const {
    // The bits combine: options 0x32 with Name1 "10" give "DISTINCT TOP 10 PERCENT ". Under 0x10
    // the options row exists, because Options returns nonzero only when it finds one.
    int options = Options();
    std::string head;
    if (options & 0x02) head += "DISTINCT ";
    if (options & 0x08) head += "DISTINCTROW ";
    if (options & 0x10) {
      const QueryRow* row = First(kOptions);
      head += "TOP " + row->name1 + ((options & 0x20) ? " PERCENT " : " ");
    }
    return head;
  }

  // Option bit 0x01 puts "*" ahead of the listed columns. With crosstab_rows_only set, only Flag 2
  // (row heading) columns stay, because the value and the pivot go into TRANSFORM and PIVOT
  // instead.
  std::vector<std::string> Columns(bool crosstab_rows_only) const {
    std::vector<std::string> columns;
    if (Options() & 0x01) columns.push_back("*");
    for (const auto* row : All(kColumn)) {
      if (crosstab_rows_only && row->flag != 2) continue;
      std::string column = row->expression;
      if (!row->name1.empty()) column += " AS " + Identifier(row->name1);
      columns.push_back(column);
    }
    return columns;
  }

  std::string From() const {
    // Each input is named by its alias when it has one; joins combine inputs into groups.
    std::vector<std::pair<std::string, std::string>> inputs;  // key, text
    for (const auto* row : All(kInput)) {
      // Joins refer to inputs by this key: an input aliased "o" is found as "o", and an unaliased
      // one by its table name.
      std::string key = row->name2.empty() ? row->name1 : row->name2;
      std::string text =
          row->expression.empty() ? Identifier(row->name1) : "(" + row->expression + ")";
      if (!row->name2.empty()) text += " AS " + Identifier(row->name2);
      inputs.emplace_back(key, text);
    }
    auto text_of = [&](const std::string& key) {
      for (const auto& [k, text] : inputs) {
        if (k == key) return text;
      }
      // A join naming a key that has no input row falls back to that key as a bare or bracketed
      // identifier.
      return Identifier(key);
    };
    // A group is a set of inputs already joined into one expression; each input belongs to at most
    // one group as joins merge them.
    struct Group {
      std::vector<std::string> members;
      std::string text;
    };
    std::vector<Group> groups;
    auto group_of = [&](const std::string& key) -> int {
      for (std::size_t g = 0; g < groups.size(); ++g) {
        if (std::find(groups[g].members.begin(), groups[g].members.end(), key) !=
            groups[g].members.end()) {
          return static_cast<int>(g);
        }
      }
      return -1;
    };
    auto joins = All(kJoin);
    // Example: inputs A, B, C with joins A–B then B–C. The first join makes group {A,B} with text
    // "A INNER JOIN B ON x". The second finds B in that group and yields "(A INNER JOIN B ON x)
    // INNER JOIN C ON y" as the single group {A,B,C}.
    for (std::size_t i = 0; i < joins.size();) {
      // Consecutive conditions between the same two inputs form one join.
      const QueryRow& join = *joins[i];
      std::vector<std::string> conditions;
      // Only adjacent rows for the same left/right pair are merged; the same pair appearing later
      // forms a separate join.
      while (i < joins.size() && joins[i]->name1 == join.name1 && joins[i]->name2 == join.name2) {
        conditions.push_back(joins[i]->expression);
        ++i;
      }
      // A single condition is used bare; several become "(a) AND (b)".
      std::string on =
          conditions.size() == 1 ? conditions[0] : "(" + Join(conditions, ") AND (") + ")";
      const char* kind = join.flag == 2   ? " LEFT JOIN "
                         : join.flag == 3 ? " RIGHT JOIN "
                                          : " INNER JOIN ";
      int left = group_of(join.name1), right = group_of(join.name2);
      // A side already in a group is nested as that group's text in parentheses; otherwise the
      // input's own text is used.
      auto side = [&](int g, const std::string& key) {
        return g < 0 ? text_of(key) : "(" + groups[static_cast<std::size_t>(g)].text + ")";
      };
      std::string text = side(left, join.name1) + kind + side(right, join.name2) + " ON " + on;
      Group merged;
      merged.text = text;
      for (int g : {left, right}) {
        if (g >= 0) {
          auto& members = groups[static_cast<std::size_t>(g)].members;
          merged.members.insert(merged.members.end(), members.begin(), members.end());
        }
      }
      if (left < 0) merged.members.push_back(join.name1);
      if (right < 0) merged.members.push_back(join.name2);
      // The larger index is erased first, so the smaller index still points at its group after the
      // first erase.
      for (int g : {std::max(left, right), std::min(left, right)}) {
        if (g >= 0 && (g != std::min(left, right) || left != right)) {
          groups.erase(groups.begin() + g);
        }
      }
      groups.push_back(std::move(merged));
    }
    std::vector<std::string> parts;
    // Inputs that no join touched come first, comma-separated, followed by each joined group.
    for (const auto& [key, text] : inputs) {
      if (group_of(key) < 0) parts.push_back(text);
    }
    for (const auto& group : groups)
      parts.push_back(group.text);
    return parts.empty() ? std::string() : "\nFROM " + Join(parts, ", ");
  }

  // Only the first WHERE and HAVING rows are used, while every GROUP BY and ORDER BY row is kept
  // in order. With crosstab set, GROUP BY rows with Flag 1 (the pivot) are left out, because PIVOT
  // carries them.
  std::string Tail(bool crosstab = false) const {
    std::string sql;
    if (const QueryRow* row = First(kWhere)) sql += "\nWHERE " + row->expression;
    std::vector<std::string> group_by;
    for (const auto* row : All(kGroupBy)) {
      if (crosstab && row->flag == 1) continue;
      group_by.push_back(row->expression);
    }
    if (!group_by.empty()) sql += "\nGROUP BY " + Join(group_by, ", ");
    if (const QueryRow* row = First(kHaving)) sql += "\nHAVING " + row->expression;
    std::vector<std::string> order_by;
    for (const auto* row : All(kOrderBy)) {
      order_by.push_back(row->expression + (row->name1 == "D" ? " DESC" : ""));
    }
    if (!order_by.empty()) sql += "\nORDER BY " + Join(order_by, ", ");
    return sql;
  }

  // The value comes from the last Flag 0 column and the pivot from the last Flag 1 column. For
  // example: "TRANSFORM Sum(Qty) AS Total\nSELECT Region ... GROUP BY Region\nPIVOT Month".
  std::string Crosstab() const {
    std::string value, pivot;
    for (const auto* row : All(kColumn)) {
      if (row->flag == 0) {
        value = row->expression + (row->name1.empty() ? "" : " AS " + Identifier(row->name1));
      } else if (row->flag == 1) {
        pivot = row->expression;
      }
    }
    return "TRANSFORM " + value + "\nSELECT " + Head() + Join(Columns(true), ", ") + From() +
           Tail(true) + "\nPIVOT " + pivot;
  }

  // Each input row's Expression holds a whole SELECT. Trailing newlines, carriage returns and
  // spaces are trimmed so that no blank line falls before UNION. Option bit 0x01 picks UNION ALL,
  // and the ORDER BY rows apply to the whole union.
  std::string Union() const {
    std::vector<std::string> parts;
    for (const auto* row : All(kInput)) {
      std::string part = row->expression;
      while (!part.empty() && (part.back() == '\n' || part.back() == '\r' || part.back() == ' ')) {
        part.pop_back();
      }
      parts.push_back(part);
    }
    std::string sql = Join(parts, (Options() & 0x01) ? "\nUNION ALL\n" : "\nUNION\n");
    std::vector<std::string> order_by;
    for (const auto* row : All(kOrderBy)) {
      order_by.push_back(row->expression + (row->name1 == "D" ? " DESC" : ""));
    }
    if (!order_by.empty()) sql += "\nORDER BY " + Join(order_by, ", ");
    return sql + ";";
  }

  std::vector<QueryRow> rows_;
};

}  // namespace

std::vector<SavedQuery> ReadSavedQueries(Database& database) {
  std::map<std::int32_t, std::vector<QueryRow>> rows_by_query;
  auto table = database.OpenTable("MSysQueries");
  auto column = [&](const char* name) {
    auto index = table->ColumnIndex(name);
    // Any of the seven columns missing from MSysQueries raises the damaged-file error before any
    // row is read.
    if (!index) ThrowDamaged(std::string("MSysQueries lacks the column ") + name);
    return *index;
  };
  std::size_t object_id = column("ObjectId"), attribute = column("Attribute"),
              order = column("Order"), name1 = column("Name1"), name2 = column("Name2"),
              expression = column("Expression"), flag = column("Flag");
  for (TableCursor cursor = table->Scan(); cursor.Next();) {
    QueryRow row;
    // All rows are bucketed by ObjectId before the catalog loop, so MSysQueries is scanned once no
    // matter how many queries there are.
    row.attribute = static_cast<int>(cursor.Get(attribute).integer);
    row.order = cursor.Get(order).bytes;
    row.name1 = cursor.Get(name1).bytes;
    row.name2 = cursor.Get(name2).bytes;
    row.expression = cursor.Get(expression).bytes;
    row.flag = static_cast<int>(cursor.Get(flag).integer);
    rows_by_query[static_cast<std::int32_t>(cursor.Get(object_id).integer)].push_back(row);
  }
  std::vector<SavedQuery> queries;
  // Output follows catalog order and keeps only entries whose base type is a query.
  for (const auto& entry : database.Catalog()) {
    if (entry.BaseType() != static_cast<std::int16_t>(ObjectType::kQuery)) continue;
    // operator[] yields an empty list for a query with no MSysQueries rows; the rows are copied
    // here, so sorting them leaves the map untouched.
    auto rows = rows_by_query[entry.id];
    // Access keeps an explicit order in the binary Order column; rows without one keep storage
    // order.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const QueryRow& a, const QueryRow& b) { return a.order < b.order; });
    QueryBuilder builder(std::move(rows));
    queries.push_back({entry.name, builder.Type(), builder.Sql()});
  }
  return queries;
}

}  // namespace vellutab::accessdb
