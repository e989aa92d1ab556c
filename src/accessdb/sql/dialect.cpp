#include "accessdb/sql/dialect.h"

#include <cstdio>
#include <map>
#include <optional>
#include <set>

#include "accessdb/sql/date_text.h"
#include "accessdb/sql/lexer.h"
#include "accessdb/sql/messages.h"
#include "platform/text.h"

namespace vellutab::accessdb::sql {
namespace {

std::string NumberText(double value) {
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, "%.17g", value);
  std::string text = buffer;
  if (text.find_first_of(".eE") == std::string::npos) text += ".0";
  return text;
}

std::string QuoteString(std::string_view value) {
  std::string out = "'";
  for (char c : value) {
    out += c;
    if (c == '\'') out += '\'';
  }
  return out + "'";
}

// Words that cannot end or start an operand of "&".
bool IsClauseWord(const Token& token) {
  static constexpr std::string_view kWords[] = {
      "select",  "where", "and",    "or",       "not",  "from", "on",     "when",
      "then",    "else",  "end",    "by",       "as",   "like", "in",     "is",
      "between", "set",   "values", "distinct", "top",  "case", "having", "group",
      "order",   "union", "all",    "into",     "join", "mod"};
  for (std::string_view word : kWords) {
    if (token.IsWord(word)) return true;
  }
  return false;
}

bool IsName(const Token& token) {
  return (token.kind == TokenKind::kWord && !IsClauseWord(token)) ||
         token.kind == TokenKind::kBracketName;
}

bool IsLiteral(const Token& token) {
  return token.kind == TokenKind::kString || token.kind == TokenKind::kNumber ||
         token.kind == TokenKind::kDate || token.kind == TokenKind::kParameter ||
         token.kind == TokenKind::kQuestion;
}

// The first token of the operand that ends at token `last`: a literal, a (qualified) name, a
// function call or a parenthesised expression; nothing for anything else.
std::optional<std::size_t> OperandStart(const std::vector<Token>& tokens, std::size_t last) {
  const Token& token = tokens[last];
  if (IsLiteral(token)) return last;
  if (IsName(token)) {
    std::size_t k = last;
    while (k >= 2 && tokens[k - 1].IsSymbol(".") && IsName(tokens[k - 2]))
      k -= 2;
    return k;
  }
  if (!token.IsSymbol(")")) return std::nullopt;
  int depth = 0;
  for (std::size_t k = last + 1; k-- > 0;) {
    if (tokens[k].IsSymbol(")")) ++depth;
    if (tokens[k].IsSymbol("(") && --depth == 0) {
      return k > 0 && tokens[k - 1].kind == TokenKind::kWord && IsName(tokens[k - 1]) ? k - 1 : k;
    }
  }
  return std::nullopt;
}

// The last token of the operand that starts at token `first` (see OperandStart).
std::optional<std::size_t> OperandEnd(const std::vector<Token>& tokens, std::size_t first) {
  auto closing = [&](std::size_t open) -> std::optional<std::size_t> {
    int depth = 0;
    for (std::size_t k = open; k < tokens.size(); ++k) {
      if (tokens[k].IsSymbol("(")) ++depth;
      if (tokens[k].IsSymbol(")") && --depth == 0) return k;
    }
    return std::nullopt;
  };
  const Token& token = tokens[first];
  if (IsLiteral(token)) return first;
  if (token.IsSymbol("(")) return closing(first);
  if (!IsName(token)) return std::nullopt;
  if (token.kind == TokenKind::kWord && first + 1 < tokens.size() &&
      tokens[first + 1].IsSymbol("(")) {
    return closing(first + 1);
  }
  std::size_t k = first;
  while (k + 2 < tokens.size() && tokens[k + 1].IsSymbol(".") && IsName(tokens[k + 2]))
    k += 2;
  return k;
}

// Operators that bind more tightly than "&" in Access.
bool IsArithmetic(const Token& token) {
  return token.IsWord("mod") ||
         (token.kind == TokenKind::kSymbol && token.value.size() == 1 &&
          std::string_view("+-*/\\^%").find(token.value[0]) != std::string_view::npos);
}

// The whole left operand of "&" ending at `last`: operands joined by arithmetic included, so that
// "1 + 2 & x" joins 3 with x.
std::optional<std::size_t> LeftOperand(const std::vector<Token>& tokens, std::size_t last) {
  auto start = OperandStart(tokens, last);
  while (start && *start >= 2 && IsArithmetic(tokens[*start - 1])) {
    auto further = OperandStart(tokens, *start - 2);
    if (!further) break;
    start = further;
  }
  return start;
}

// The whole right operand of "&" starting at `first` (see LeftOperand).
std::optional<std::size_t> RightOperand(const std::vector<Token>& tokens, std::size_t first) {
  auto end = OperandEnd(tokens, first);
  while (end && *end + 2 < tokens.size() && IsArithmetic(tokens[*end + 1])) {
    auto further = OperandEnd(tokens, *end + 2);
    if (!further) break;
    end = further;
  }
  return end;
}

}  // namespace

TranslatedSql TranslateToSqlite(std::string_view text) {
  std::vector<Token> tokens = Tokenize(text);
  TranslatedSql out;
  // A pending LIMIT: the parenthesis depth of its SELECT and the count.
  struct Limit {
    int depth;
    std::string count;
  };
  std::vector<Limit> limits;
  int depth = 0;
  std::size_t copied = 0;  // text before this offset is already in the output
  // Where each token's output begins and ends, for wrapping operands of "&" already written.
  std::vector<std::size_t> starts(tokens.size(), 0), ends(tokens.size(), 0);
  std::map<std::size_t, int> opens_before, closes_after;  // pending wraps by token
  std::set<std::size_t> wrapped;                          // operands wrapped, by first token

  auto close_limits = [&](int at_depth) {
    while (!limits.empty() && limits.back().depth >= at_depth) {
      out.sql += " LIMIT " + limits.back().count;
      limits.pop_back();
    }
  };
  auto parameter_number = [&](const std::string& name) {
    if (!name.empty()) {
      for (std::size_t i = 0; i < out.parameters.size(); ++i) {
        if (text::SameText(out.parameters[i], name)) return i + 1;
      }
    }
    out.parameters.push_back(name);
    return out.parameters.size();
  };
  // Inserts into the output already written, keeping the recorded token places right.
  auto insert = [&](std::size_t at, std::string_view piece, std::size_t written) {
    out.sql.insert(at, piece);
    for (std::size_t k = 0; k < written; ++k) {
      if (starts[k] >= at) starts[k] += piece.size();
      if (ends[k] >= at) ends[k] += piece.size();
    }
  };
  static constexpr std::string_view kOpen = "ifnull(";
  static constexpr std::string_view kClose = ", '')";

  for (std::size_t i = 0; i < tokens.size(); ++i) {
    const Token& token = tokens[i];
    // Blanks and comments before the token, as written; a closing parenthesis or ";" ends the
    // SELECTs opened at its depth first, so their LIMIT goes before it.
    std::string_view gap = text.substr(copied, token.offset - copied);
    if (token.IsSymbol(")")) {
      out.sql += gap;
      close_limits(depth);
      --depth;
      gap = {};
    } else if (token.IsSymbol(";")) {
      out.sql += gap;
      close_limits(0);
      gap = {};
    }
    out.sql += gap;
    copied = token.offset + token.length;
    for (int n = opens_before[i]; n > 0; --n)
      out.sql += kOpen;
    starts[i] = out.sql.size();

    std::string piece;
    if (token.kind == TokenKind::kDate) {
      auto date = ParseDateLiteral(token.value);
      if (!date) throw SyntaxError(token.offset + 1, token.Raw(text), "not a valid date.");
      piece = NumberText(*date);
    } else if (token.kind == TokenKind::kString) {
      piece = QuoteString(token.value);
    } else if (token.kind == TokenKind::kParameter || token.kind == TokenKind::kQuestion) {
      piece = "?" + std::to_string(parameter_number(
                        token.kind == TokenKind::kParameter ? token.value : std::string()));
    } else if (token.IsSymbol("&")) {
      // Access's "&" reads Null as an empty text: each operand goes through ifnull(x, '').
      if (auto first = i > 0 ? LeftOperand(tokens, i - 1) : std::nullopt;
          first && !wrapped.contains(*first)) {
        insert(ends[i - 1], kClose, i);
        insert(starts[*first], kOpen, i);
        wrapped.insert(*first);
      }
      if (auto last = i + 1 < tokens.size() ? RightOperand(tokens, i + 1) : std::nullopt) {
        ++opens_before[i + 1];
        ++closes_after[*last];
        wrapped.insert(i + 1);
      }
      piece = "||";
    } else if (token.kind == TokenKind::kSymbol) {
      if (token.value == "(") ++depth;
      piece = token.Raw(text);
    } else if (token.IsWord("true")) {
      piece = "-1";
    } else if (token.IsWord("false")) {
      piece = "0";
    } else if (token.IsWord("mod")) {
      piece = "%";
    } else if ((token.IsWord("left") || token.IsWord("right")) && i + 1 < tokens.size() &&
               tokens[i + 1].IsSymbol("(")) {
      // LEFT and RIGHT are join keywords to SQLite; the functions go by other names there.
      piece = token.IsWord("left") ? "access_left" : "access_right";
    } else if (token.IsWord("distinctrow")) {
      // Rows of one table are distinct anyway; joins would need more than this translator has.
    } else if (token.IsWord("top") && i > 0 &&
               (tokens[i - 1].IsWord("select") || tokens[i - 1].IsWord("distinct") ||
                tokens[i - 1].IsWord("distinctrow") || tokens[i - 1].IsWord("all"))) {
      if (i + 1 >= tokens.size() || tokens[i + 1].kind != TokenKind::kNumber ||
          tokens[i + 1].value.find_first_not_of("0123456789") != std::string::npos) {
        throw SyntaxError(token.offset + 1, token.Raw(text), "TOP needs a whole number.");
      }
      if (i + 2 < tokens.size() && tokens[i + 2].IsWord("percent")) {
        throw NotSupportedError("TOP ... PERCENT");
      }
      limits.push_back({depth, tokens[i + 1].value});
      ends[i] = out.sql.size();
      ++i;
      starts[i] = out.sql.size();
      copied = tokens[i].offset + tokens[i].length;
    } else {
      piece = token.Raw(text);
    }
    out.sql += piece;
    ends[i] = out.sql.size();
    for (int n = closes_after[i]; n > 0; --n)
      out.sql += kClose;
  }
  // The LIMIT goes before trailing blanks, where a line comment cannot swallow it.
  close_limits(0);
  out.sql += text.substr(copied);
  return out;
}

}  // namespace vellutab::accessdb::sql
