/*
 * Turns Access SQL text into a flat list of tokens in one left-to-right pass. Tokenize skips blank
 * bytes and both comment forms, then picks a token kind by the first byte, using the helpers to
 * find where quoted runs and numbers end. Each token records its byte offset and length, so its
 * raw spelling can be recovered. Unclosed strings, bracketed names, date literals and block
 * comments, and characters that start no token, raise SyntaxError with a 1-based position.
 */
#include "accessdb/sql/lexer.h"

#include "accessdb/sql/messages.h"
#include "platform/text.h"

namespace vellutab::accessdb::sql {
namespace {

bool IsWordStart(char c) {
  auto byte = static_cast<unsigned char>(c);
  // Any byte at or above 0x80 counts as a letter, so UTF-8 names are taken whole without decoding.
  return (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || byte == '_' ||
         byte >= 0x80;
}

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

bool IsWordPart(char c) {
  return IsWordStart(c) || IsDigit(c);
}

[[noreturn]] void Unterminated(std::string_view text, std::size_t at, std::string_view what) {
  // Shows up to 20 bytes from the opening mark as the error's context.
  throw SyntaxError(at + 1, text.substr(at, 20), std::string(what) + " is not closed.");
}

// The end of a quoted run starting at `at` (the opening quote); quotes inside are doubled.
std::size_t QuotedEnd(std::string_view text, std::size_t at, std::string& value) {
  // value is appended to, not cleared. For 'it''s' it receives it's, and the index just past the
  // final quote is returned.
  char quote = text[at];
  for (std::size_t i = at + 1; i < text.size(); ++i) {
    if (text[i] != quote) {
      value += text[i];
    } else if (i + 1 < text.size() && text[i + 1] == quote) {
      value += quote;
      ++i;
    } else {
      return i + 1;
    }
  }
  Unterminated(text, at, "A string");
}

std::size_t NumberEnd(std::string_view text, std::size_t i) {
  while (i < text.size() && IsDigit(text[i]))
    ++i;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && IsDigit(text[i]))
      ++i;
  }
  // An exponent is taken only when digits follow it, so "1e" ends before the e while "1e+5" is
  // taken whole.
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    std::size_t j = i + 1;
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
    if (j < text.size() && IsDigit(text[j])) {
      i = j;
      while (i < text.size() && IsDigit(text[i]))
        ++i;
    }
  }
  return i;
}

}  // namespace

bool Token::IsWord(std::string_view keyword) const {
  return kind == TokenKind::kWord && text::SameText(value, keyword);
}

std::vector<Token> Tokenize(std::string_view text) {
  std::vector<Token> tokens;
  std::size_t i = 0;
  while (i < text.size()) {
    char c = text[i];
    // Spaces and every control byte are blanks.
    if (static_cast<unsigned char>(c) <= ' ') {
      ++i;
      continue;
    }
    if (c == '-' && i + 1 < text.size() && text[i + 1] == '-') {
      std::size_t end = text.find('\n', i);
      // A line comment ends after its newline, or at the end of the text.
      i = end == std::string_view::npos ? text.size() : end + 1;
      continue;
    }
    if (c == '/' && i + 1 < text.size() && text[i + 1] == '*') {
      std::size_t end = text.find("*/", i + 2);
      if (end == std::string_view::npos) Unterminated(text, i, "A comment");
      i = end + 2;
      continue;
    }
    Token token;
    token.offset = i;
    std::size_t end = i + 1;
    if (IsWordStart(c)) {
      token.kind = TokenKind::kWord;
      while (end < text.size() && IsWordPart(text[end]))
        ++end;
      token.value = text.substr(i, end - i);
    } else if (IsDigit(c) || (c == '.' && i + 1 < text.size() && IsDigit(text[i + 1]))) {
      token.kind = TokenKind::kNumber;
      end = NumberEnd(text, i);
      token.value = text.substr(i, end - i);
    } else if (c == '\'' || c == '"') {
      token.kind = TokenKind::kString;
      end = QuotedEnd(text, i, token.value);
    } else if (c == '[') {
      token.kind = TokenKind::kBracketName;
      std::size_t close = text.find(']', i + 1);
      if (close == std::string_view::npos) Unterminated(text, i, "A bracketed name");
      // No ] can appear inside a bracketed name; the first one closes it.
      token.value = text.substr(i + 1, close - i - 1);
      end = close + 1;
    } else if (c == '#') {
      token.kind = TokenKind::kDate;
      std::size_t close = text.find('#', i + 1);
      if (close == std::string_view::npos) Unterminated(text, i, "A date literal");
      token.value = text.substr(i + 1, close - i - 1);
      end = close + 1;
    } else if (c == ':' && i + 1 < text.size() && IsWordPart(text[i + 1])) {
      token.kind = TokenKind::kParameter;
      while (end < text.size() && IsWordPart(text[end]))
        ++end;
      token.value = text.substr(i + 1, end - i - 1);
    } else if (c == '?') {
      token.kind = TokenKind::kQuestion;
      token.value = "?";
    } else {
      token.kind = TokenKind::kSymbol;
      // Two-character operators are checked first so that <> stays one token; substr clips at the
      // end of the text.
      std::string_view two = text.substr(i, 2);
      if (two == "<>" || two == "<=" || two == ">=" || two == "!=" || two == "||" || two == "==") {
        end = i + 2;
      } else if (std::string_view("()[],;.=<>+-*/&%\\!|^~").find(c) == std::string_view::npos) {
        throw SyntaxError(i + 1, text.substr(i, 1), "unexpected character.");
      }
      token.value = text.substr(i, end - i);
    }
    token.length = end - i;
    tokens.push_back(std::move(token));
    i = end;
  }
  return tokens;
}

}  // namespace vellutab::accessdb::sql
