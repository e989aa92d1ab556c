/*
 * Splits the text in one left-to-right pass, holding the current word and whether one has begun. A
 * quoted or escaped run joins the characters around it, so a'b'c gives the single word abc.
 */
#include "automation/command_words.h"

namespace vellutab {

std::optional<std::vector<std::string>> SplitCommandWords(std::string_view text) {
  std::vector<std::string> words;
  std::string word;
  bool in_word = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == ' ' || c == '\t' || c == '\n') {
      // Only a word that has begun is kept, so runs of blanks give no empty words. A lone '' still
      // gives one empty word, because in_word is set before the quote is read.
      if (in_word) words.push_back(std::move(word));
      word.clear();
      in_word = false;
      continue;
    }
    in_word = true;
    if (c == '\\') {
      if (++i == text.size()) return std::nullopt;
      word += text[i];
      continue;
    }
    if (c == '\'') {
      const std::size_t end = text.find('\'', i + 1);
      if (end == std::string_view::npos) return std::nullopt;
      word += text.substr(i + 1, end - i - 1);
      i = end;
      continue;
    }
    if (c != '"') {
      word += c;
      continue;
    }
    for (++i;; ++i) {
      if (i == text.size()) return std::nullopt;
      if (text[i] == '"') break;
      static constexpr std::string_view kEscapable = "\"\\$`";
      // Inside double quotes, a backslash before any other character stays in the word as it is.
      if (text[i] == '\\' && i + 1 < text.size() &&
          kEscapable.find(text[i + 1]) != std::string_view::npos)
        ++i;
      word += text[i];
    }
  }
  if (in_word) words.push_back(std::move(word));
  return words;
}

}  // namespace vellutab
