#include "accessdb/sql/dialect.h"

#include <cstdio>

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

    switch (token.kind) {
      case TokenKind::kDate: {
        auto date = ParseDateLiteral(token.value);
        if (!date) throw SyntaxError(token.offset + 1, token.Raw(text), "not a valid date.");
        out.sql += NumberText(*date);
        continue;
      }
      case TokenKind::kString:
        out.sql += QuoteString(token.value);
        continue;
      case TokenKind::kParameter:
      case TokenKind::kQuestion:
        out.sql += "?" + std::to_string(parameter_number(
                             token.kind == TokenKind::kParameter ? token.value : std::string()));
        continue;
      case TokenKind::kSymbol:
        if (token.value == "(") ++depth;
        out.sql += token.value == "&" ? std::string("||") : std::string(token.Raw(text));
        continue;
      default:
        break;
    }
    if (token.IsWord("true")) {
      out.sql += "-1";
    } else if (token.IsWord("false")) {
      out.sql += "0";
    } else if (token.IsWord("mod")) {
      out.sql += "%";
    } else if ((token.IsWord("left") || token.IsWord("right")) && i + 1 < tokens.size() &&
               tokens[i + 1].IsSymbol("(")) {
      // LEFT and RIGHT are join keywords to SQLite; the functions go by other names there.
      out.sql += token.IsWord("left") ? "access_left" : "access_right";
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
      ++i;
      copied = tokens[i].offset + tokens[i].length;
    } else {
      out.sql += token.Raw(text);
    }
  }
  // The LIMIT goes before trailing blanks, where a line comment cannot swallow it.
  close_limits(0);
  out.sql += text.substr(copied);
  return out;
}

}  // namespace vellutab::accessdb::sql
