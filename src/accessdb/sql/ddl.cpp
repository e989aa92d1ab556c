/*
 * Turns one Access DDL statement into a DdlStatement by tokenizing it and walking the tokens with
 * a single cursor, `pos_`, in a recursive-descent Parser. Statement() picks DROP TABLE, DROP
 * INDEX, CREATE TABLE or CREATE INDEX. CreateTable collects columns and their key constraints into
 * one TableSpec and then checks the whole table with Check. Syntax problems go through Fail as a
 * SyntaxError at the current token; rule breaks such as duplicate names throw DatabaseError. IsDdl
 * only looks at the first token.
 */
#include "accessdb/sql/ddl.h"

#include <algorithm>
#include <array>
#include <optional>
#include <utility>
#include <vector>

#include "accessdb/sql/lexer.h"
#include "accessdb/sql/messages.h"
#include "platform/text.h"

namespace vellutab::accessdb::sql {
namespace {

// One spelling of a column type, mapped to its ColumnType; auto_number marks the AutoNumber
// spellings of Long.
struct TypeName {
  std::string_view name;
  ColumnType type;
  bool auto_number = false;
};

// Matched by exact equality against the lowercased text from TypeWords, so every entry must be
// lowercase and spelled as TypeWords joins it ("date/time", "ole object"); "double precision" and
// "character varying" arrive here as "double" and "character".
constexpr std::array kTypeNames = {
    TypeName{"text", ColumnType::kText},
    TypeName{"varchar", ColumnType::kText},
    TypeName{"char", ColumnType::kText},
    TypeName{"character", ColumnType::kText},
    TypeName{"nvarchar", ColumnType::kText},
    TypeName{"nchar", ColumnType::kText},
    TypeName{"string", ColumnType::kText},
    TypeName{"alphanumeric", ColumnType::kText},
    TypeName{"memo", ColumnType::kMemo},
    TypeName{"longtext", ColumnType::kMemo},
    TypeName{"longchar", ColumnType::kMemo},
    TypeName{"note", ColumnType::kMemo},
    TypeName{"ntext", ColumnType::kMemo},
    TypeName{"byte", ColumnType::kByte},
    TypeName{"tinyint", ColumnType::kByte},
    TypeName{"integer1", ColumnType::kByte},
    TypeName{"short", ColumnType::kInteger},
    TypeName{"smallint", ColumnType::kInteger},
    TypeName{"integer2", ColumnType::kInteger},
    TypeName{"long", ColumnType::kLong},
    TypeName{"int", ColumnType::kLong},
    TypeName{"integer", ColumnType::kLong},
    TypeName{"integer4", ColumnType::kLong},
    TypeName{"counter", ColumnType::kLong, true},
    TypeName{"autoincrement", ColumnType::kLong, true},
    TypeName{"autonumber", ColumnType::kLong, true},
    TypeName{"identity", ColumnType::kLong, true},
    TypeName{"single", ColumnType::kSingle},
    TypeName{"real", ColumnType::kSingle},
    TypeName{"float4", ColumnType::kSingle},
    TypeName{"ieeesingle", ColumnType::kSingle},
    TypeName{"double", ColumnType::kDouble},
    TypeName{"float", ColumnType::kDouble},
    TypeName{"float8", ColumnType::kDouble},
    TypeName{"ieeedouble", ColumnType::kDouble},
    TypeName{"number", ColumnType::kDouble},
    TypeName{"currency", ColumnType::kCurrency},
    TypeName{"money", ColumnType::kCurrency},
    TypeName{"datetime", ColumnType::kDateTime},
    TypeName{"date", ColumnType::kDateTime},
    TypeName{"time", ColumnType::kDateTime},
    TypeName{"timestamp", ColumnType::kDateTime},
    TypeName{"date/time", ColumnType::kDateTime},
    TypeName{"bit", ColumnType::kBoolean},
    TypeName{"yesno", ColumnType::kBoolean},
    TypeName{"yes/no", ColumnType::kBoolean},
    TypeName{"logical", ColumnType::kBoolean},
    TypeName{"logical1", ColumnType::kBoolean},
    TypeName{"boolean", ColumnType::kBoolean},
    TypeName{"longbinary", ColumnType::kOle},
    TypeName{"oleobject", ColumnType::kOle},
    TypeName{"ole object", ColumnType::kOle},
    TypeName{"general", ColumnType::kOle},
    TypeName{"image", ColumnType::kOle},
    TypeName{"binary", ColumnType::kBinary},
    TypeName{"varbinary", ColumnType::kBinary},
    TypeName{"guid", ColumnType::kGuid},
    TypeName{"uniqueidentifier", ColumnType::kGuid},
    TypeName{"decimal", ColumnType::kDecimal},
    TypeName{"numeric", ColumnType::kDecimal},
    TypeName{"dec", ColumnType::kDecimal},
    TypeName{"bigint", ColumnType::kBigInt},
};

class Parser {
 public:
  // The trailing ";" is dropped so that End() finds no token after a terminated statement;
  // Tokenize may throw on text it refuses.
  explicit Parser(std::string_view text) : text_(text), tokens_(Tokenize(text)) {
    if (!tokens_.empty() && tokens_.back().IsSymbol(";")) tokens_.pop_back();
  }

  // Unsupported statements are refused before any token is consumed, so their message names the
  // statement rather than a syntax position.
  DdlStatement Statement() {
    if (PeekWord("truncate")) throw NotSupportedError("TRUNCATE TABLE");
    if (PeekWord("alter")) throw NotSupportedError("ALTER TABLE");
    if (PeekWord("create") || PeekWord("drop")) {
      // Views, procedures, users ...: named, not parsed.
      const Token* what = Peek(1);
      // Only TABLE and INDEX are known after CREATE or DROP, plus UNIQUE after CREATE; "CREATE
      // VIEW v" throws with "CREATE VIEW", while a non-word second token falls through to the
      // ordinary syntax errors.
      bool known = what && (what->IsWord("table") || what->IsWord("index") ||
                            (PeekWord("create") && what->IsWord("unique")));
      if (what && what->kind == TokenKind::kWord && !known) {
        throw NotSupportedError(text::UpperCase(Peek()->value) + " " +
                                text::UpperCase(what->value));
      }
    }
    if (TakeWord("drop")) {
      if (TakeWord("table")) {
        DropTableStatement drop{Name("a table name")};
        End();
        return drop;
      }
      ExpectWord("index");
      DropIndexStatement drop;
      drop.index = Name("an index name");
      ExpectWord("on");
      drop.table = Name("a table name");
      End();
      return drop;
    }
    // Any statement that does not start with DROP lands here, so "SELECT ..." fails with "CREATE
    // expected." at its first token.
    ExpectWord("create");
    if (TakeWord("table")) return CreateTable();
    bool unique = TakeWord("unique");
    ExpectWord("index");
    return CreateIndex(unique);
  }

 private:
  // Returns nullptr past the last token, so every caller checks for null before reading.
  const Token* Peek(std::size_t ahead = 0) const {
    return pos_ + ahead < tokens_.size() ? &tokens_[pos_ + ahead] : nullptr;
  }
  bool PeekWord(std::string_view word, std::size_t ahead = 0) const {
    const Token* token = Peek(ahead);
    return token && token->IsWord(word);
  }
  bool PeekSymbol(std::string_view symbol) const {
    const Token* token = Peek();
    return token && token->IsSymbol(symbol);
  }
  bool TakeWord(std::string_view word) {
    if (!PeekWord(word)) return false;
    ++pos_;
    return true;
  }
  bool TakeSymbol(std::string_view symbol) {
    if (!PeekSymbol(symbol)) return false;
    ++pos_;
    return true;
  }

  // Positions are 1-based offsets into the text; at the end of input the position is one past the
  // text's length and the token text is empty.
  [[noreturn]] void Fail(std::string_view detail) const {
    const Token* token = Peek();
    if (!token) throw SyntaxError(text_.size() + 1, "", std::string(detail));
    throw SyntaxError(token->offset + 1, token->Raw(text_), std::string(detail));
  }
  void ExpectWord(std::string_view word) {
    if (!TakeWord(word)) Fail(std::string(text::UpperCase(word)) + " expected.");
  }
  void ExpectSymbol(std::string_view symbol) {
    if (!TakeSymbol(symbol)) Fail("\"" + std::string(symbol) + "\" expected.");
  }
  void End() {
    if (Peek()) Fail("end of statement expected.");
  }

  // Accepts bare words, [bracketed] names and quoted strings, but rejects an empty one such as []
  // or "" before consuming it.
  std::string Name(std::string_view what) {
    const Token* token = Peek();
    if (!token || (token->kind != TokenKind::kWord && token->kind != TokenKind::kBracketName &&
                   token->kind != TokenKind::kString)) {
      Fail(std::string(what) + " expected.");
    }
    if (token->value.empty()) Fail("a name cannot be empty.");
    ++pos_;
    return token->value;
  }

  // Only plain digits, at most 6 of them, so stoul cannot exceed 999999 and the cast to uint32
  // cannot overflow; "2.5" or "1e3" fail.
  std::uint32_t Whole(std::string_view what) {
    const Token* token = Peek();
    if (!token || token->kind != TokenKind::kNumber ||
        token->value.find_first_not_of("0123456789") != std::string::npos ||
        token->value.size() > 6) {
      Fail(std::string(what) + " expected.");
    }
    ++pos_;
    return static_cast<std::uint32_t>(std::stoul(token->value));
  }

  // The sizes in parentheses after a type name, if any.
  std::vector<std::uint32_t> Sizes() {
    std::vector<std::uint32_t> sizes;
    if (!TakeSymbol("(")) return sizes;
    do {
      // "()" fails here because at least one number is required inside the parentheses.
      sizes.push_back(Whole("a size"));
    } while (TakeSymbol(","));
    ExpectSymbol(")");
    return sizes;
  }

  // The type name, joined over "/" ("Date/Time") and the two-word names.
  std::string TypeWords() {
    const Token* first = Peek();
    if (!first || (first->kind != TokenKind::kWord && first->kind != TokenKind::kBracketName)) {
      Fail("a column type expected.");
    }
    ++pos_;
    std::string name = text::LowerCase(first->value);
    // Joins "Date / Time" and "yes/no" over a "/" token; a bracketed [OLE Object] already arrives
    // as one value and skips this.
    if (PeekSymbol("/") && Peek(1) && Peek(1)->kind == TokenKind::kWord) {
      name += "/" + text::LowerCase(Peek(1)->value);
      pos_ += 2;
    } else if ((name == "ole" && PeekWord("object")) ||
               (name == "double" && PeekWord("precision"))) {
      // "double precision" keeps just "double", and "ole object" gains its second word; in both
      // cases the second word is consumed.
      name += name == "ole" ? " object" : "";
      ++pos_;
    } else if (name == "character" && PeekWord("varying")) {
      ++pos_;
    }
    return name;
  }

  void ParseType(ColumnSpec& column) {
    std::size_t at = pos_;
    std::string name = TypeWords();
    auto found = std::find_if(kTypeNames.begin(), kTypeNames.end(),
                              [&](const TypeName& entry) { return entry.name == name; });
    if (found == kTypeNames.end()) {
      // Rewinding to the type's first token makes the error point at the unknown type, not at what
      // follows it.
      pos_ = at;
      Fail("unknown column type for column \"" + column.name + "\".");
    }
    column.type = found->type;
    column.auto_number = found->auto_number;
    std::size_t sizes_at = pos_;
    std::vector<std::uint32_t> sizes = Sizes();
    auto fail_sizes = [&](std::string_view detail) {
      // Size errors point at the "(" of the size list rather than at whatever token follows it.
      pos_ = sizes_at;
      Fail(detail);
    };
    switch (column.type) {
      case ColumnType::kText:
      case ColumnType::kBinary: {
        std::uint32_t limit = column.type == ColumnType::kText ? 255 : 510;
        if (sizes.size() > 1) fail_sizes("one size expected.");
        // TEXT alone gives 255; TEXT(300) fails the 255 limit while BINARY(300) passes the 510
        // limit.
        std::uint32_t size = sizes.empty() ? 255 : sizes[0];
        if (size < 1 || size > limit) {
          fail_sizes("the size of column \"" + column.name + "\" must be 1 to " +
                     std::to_string(limit) + ".");
        }
        column.length = static_cast<std::uint16_t>(size);
        break;
      }
      case ColumnType::kDecimal:
        if (sizes.size() > 2) fail_sizes("precision and scale expected.");
        // Without sizes, precision and scale are left as ColumnSpec's defaults; DECIMAL(10) gives
        // scale 0, and DECIMAL(5, 6) fails because the scale exceeds the precision.
        if (!sizes.empty()) {
          std::uint32_t precision = sizes[0];
          std::uint32_t scale = sizes.size() > 1 ? sizes[1] : 0;
          if (precision < 1 || precision > 28 || scale > precision) {
            fail_sizes("the precision of column \"" + column.name +
                       "\" must be 1 to 28 and its scale 0 to the precision.");
          }
          column.precision = static_cast<std::uint8_t>(precision);
          column.scale = static_cast<std::uint8_t>(scale);
        }
        break;
      default:
        // COUNTER(seed, step) is accepted; the engine numbers from 1 by 1.
        if (!sizes.empty() && !(column.auto_number && sizes.size() == 2)) {
          fail_sizes("this type takes no size.");
        }
    }
  }

  std::vector<std::string> ColumnList() {
    std::vector<std::string> columns;
    ExpectSymbol("(");
    do {
      columns.push_back(Name("a column name"));
    } while (TakeSymbol(","));
    ExpectSymbol(")");
    return columns;
  }

  // PRIMARY KEY or UNIQUE, with the columns in parentheses unless it follows a column.
  bool KeyConstraint(const std::string& name, const std::string* column, TableSpec& table) {
    IndexSpec index;
    index.name = name;
    if (TakeWord("primary")) {
      ExpectWord("key");
      index.primary_key = true;
      index.unique = true;
      // An unnamed primary key is called "PrimaryKey"; an unnamed unique key takes its first
      // column's name.
      if (index.name.empty()) index.name = "PrimaryKey";
    } else if (TakeWord("unique")) {
      index.unique = true;
    } else {
      return false;
    }
    index.columns = column ? std::vector<std::string>{*column} : ColumnList();
    // ColumnList always yields at least one column, so front() has an element.
    if (index.name.empty()) index.name = index.columns.front();
    table.indexes.push_back(std::move(index));
    return true;
  }

  void Unsupported(std::string_view what) {
    // Consumes nothing when the word is absent; it only turns a known but unbuilt clause into a
    // clearer message than a generic "expected".
    if (PeekWord(what)) Fail(text::UpperCase(what) + " is not supported.");
  }

  DdlStatement CreateTable() {
    CreateTableStatement statement;
    TableSpec& table = statement.table;
    table.name = Name("a table name");
    ExpectSymbol("(");
    do {
      Unsupported("foreign");
      Unsupported("check");
      if (TakeWord("constraint")) {
        std::string name = Name("a constraint name");
        if (!KeyConstraint(name, nullptr, table)) Fail("PRIMARY KEY or UNIQUE expected.");
        continue;
      }
      // PRIMARY KEY is taken as a table-level key only when "(" follows it; otherwise the item is
      // read as a column definition.
      if (PeekWord("primary") && PeekWord("key", 1) && Peek(2) && Peek(2)->IsSymbol("(")) {
        KeyConstraint("", nullptr, table);
        continue;
      }
      ColumnSpec column;
      column.name = Name("a column name");
      ParseType(column);
      // Column clauses may come in any order and repeat; the loop stops at the first token no
      // clause matches, which must then be "," or ")".
      for (;;) {
        if (TakeWord("not")) {
          ExpectWord("null");
          column.not_null = true;
        } else if (TakeWord("constraint")) {
          std::string name = Name("a constraint name");
          // The inline constraint is keyed on this column; its index is pushed before the column
          // itself, and Check resolves it later by name.
          if (!KeyConstraint(name, &column.name, table)) Fail("PRIMARY KEY or UNIQUE expected.");
        } else if (TakeWord("null") || KeyConstraint("", &column.name, table)) {
          // NULL allows what is allowed anyway; a key clause has done its work.
        } else if (TakeWord("with")) {
          // Unicode compression of text columns: the engine stores text uncompressed.
          if (!TakeWord("compression") && !TakeWord("comp")) Fail("COMPRESSION expected.");
        } else {
          // DEFAULT, REFERENCES and CHECK get their own message here instead of a later "\")\"
          // expected.".
          Unsupported("default");
          Unsupported("references");
          Unsupported("check");
          break;
        }
      }
      table.columns.push_back(std::move(column));
    } while (TakeSymbol(","));
    ExpectSymbol(")");
    End();
    // Checks run only once the whole table is read, because constraints may name columns that are
    // defined after them.
    Check(table);
    return statement;
  }

  DdlStatement CreateIndex(bool unique) {
    CreateIndexStatement statement;
    IndexSpec& index = statement.index;
    index.name = Name("an index name");
    index.unique = unique;
    ExpectWord("on");
    statement.table = Name("a table name");
    ExpectSymbol("(");
    do {
      index.columns.push_back(Name("a column name"));
      bool descending = false;
      if (TakeWord("desc")) {
        descending = true;
      } else {
        TakeWord("asc");
      }
      // `descending` runs parallel to `columns`, one flag per column in the same order.
      index.descending.push_back(descending);
    } while (TakeSymbol(","));
    ExpectSymbol(")");
    if (TakeWord("with")) {
      Unsupported("ignore");
      Unsupported("disallow");
      // After WITH, only PRIMARY is accepted; IGNORE NULL and DISALLOW NULL are refused with their
      // own message.
      ExpectWord("primary");
      index.primary_key = true;
      index.unique = true;
    }
    End();
    if (index.columns.size() > 10) throw DatabaseError("An index can have at most 10 columns.");
    // An all-ascending index leaves `descending` empty, so readers must treat an empty vector as
    // all ascending.
    if (std::none_of(index.descending.begin(), index.descending.end(), [](bool d) { return d; })) {
      index.descending.clear();
    }
    return statement;
  }

  // Duplicate names are compared with SameText, so "ID" and "id" clash, and each pair of columns
  // is compared once.
  static void Check(TableSpec& table) {
    for (std::size_t i = 0; i < table.columns.size(); ++i) {
      for (std::size_t j = 0; j < i; ++j) {
        if (text::SameText(table.columns[i].name, table.columns[j].name)) {
          throw DatabaseError("The column name \"" + table.columns[i].name +
                              "\" is used twice in table \"" + table.name + "\".");
        }
      }
    }
    bool have_primary = false;
    for (const IndexSpec& index : table.indexes) {
      // exchange returns false for the first primary key and true for any later one; two inline
      // PRIMARY KEY columns give two indexes and fail here.
      if (index.primary_key && std::exchange(have_primary, true)) {
        throw DatabaseError("Table \"" + table.name + "\" can have only one primary key.");
      }
      if (index.columns.size() > 10) throw DatabaseError("An index can have at most 10 columns.");
      for (const std::string& name : index.columns) {
        auto column =
            std::find_if(table.columns.begin(), table.columns.end(),
                         [&](const ColumnSpec& c) { return text::SameText(c.name, name); });
        if (column == table.columns.end()) throw UnknownColumnError(name);
        // Primary-key columns become NOT NULL even when the statement did not say so.
        if (index.primary_key) column->not_null = true;
      }
    }
  }

  // A view into the caller's text, kept only for error positions; the text must outlive the
  // Parser, as it does inside ParseDdl.
  std::string_view text_;
  std::vector<Token> tokens_;
  std::size_t pos_ = 0;
};

}  // namespace

// Text the tokenizer refuses counts as not DDL, so it is never handed to ParseDdl.
bool IsDdl(std::string_view sql) {
  std::vector<Token> tokens;
  try {
    tokens = Tokenize(sql);
  } catch (const Error&) {
    return false;
  }
  return !tokens.empty() && (tokens[0].IsWord("create") || tokens[0].IsWord("drop") ||
                             tokens[0].IsWord("alter") || tokens[0].IsWord("truncate"));
}

// Each call builds a fresh Parser, so no cursor state carries over between statements.
DdlStatement ParseDdl(std::string_view sql) {
  return Parser(sql).Statement();
}

}  // namespace vellutab::accessdb::sql
