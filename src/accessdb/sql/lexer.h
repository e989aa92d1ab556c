#pragma once

// Splits Access SQL text into tokens. Blanks and comments ("--" to the end of the line, "/* */")
// are not tokens; every token keeps its place in the text so that a translator can copy what it
// does not change.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vellutab::accessdb::sql {

enum class TokenKind : std::uint8_t {
  kWord,         // bare name or keyword: letters, digits, "_", any non-ASCII byte
  kBracketName,  // [name]; value: the name without brackets
  kString,       // 'text' or "text"; value: the text with doubled quotes undone
  kNumber,       // 12, 1.5, .5, 1e-3
  kDate,         // #...#; value: the text between the number signs
  kParameter,    // :name; value: the name
  kQuestion,     // ? (a parameter without a name)
  kSymbol,       // operators and punctuation: <> <= >= != || and single characters
};

struct Token {
  TokenKind kind = TokenKind::kSymbol;
  std::string value;
  std::size_t offset = 0;  // where the token starts in the text
  std::size_t length = 0;  // bytes of the token in the text

  std::string_view Raw(std::string_view text) const { return text.substr(offset, length); }
  // True for a word equal to `keyword`, ASCII case ignored.
  bool IsWord(std::string_view keyword) const;
  bool IsSymbol(std::string_view symbol) const {
    return kind == TokenKind::kSymbol && value == symbol;
  }
};

// The tokens of `text`. Raises the catalogue's syntax error for an unterminated string, name,
// date literal or comment, and for a character that starts no token.
std::vector<Token> Tokenize(std::string_view text);

}  // namespace vellutab::accessdb::sql
