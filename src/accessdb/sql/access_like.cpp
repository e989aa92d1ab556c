/*
 * Matches Access LIKE patterns over code points decoded from UTF-8. Compile turns the pattern into
 * elements, one per wildcard, literal or bracket set. AccessLike then runs them over the value as
 * a set of reachable prefix lengths, so a star needs no backtracking. Literals and set bounds are
 * compared through Fold.
 */
#include "accessdb/sql/access_like.h"

#include <cstdint>
#include <vector>

namespace vellutab::accessdb::sql {
namespace {

std::vector<char32_t> CodePoints(std::string_view text) {
  std::vector<char32_t> out;
  for (std::size_t i = 0; i < text.size();) {
    auto byte = static_cast<unsigned char>(text[i]);
    // The lead byte sets how many continuation bytes follow and keeps only its payload bits: C3 A9
    // gives (0xC3 & 0x1F) << 6 | 0x29 = 0xE9. A stray continuation byte becomes a code point of
    // its own.
    int extra = byte < 0x80 ? 0 : byte >= 0xF0 ? 3 : byte >= 0xE0 ? 2 : byte >= 0xC0 ? 1 : 0;
    char32_t code = extra == 0 ? byte : byte & (0x3F >> extra);
    ++i;
    for (int k = 0; k < extra && i < text.size(); ++k, ++i) {
      code = (code << 6) | (static_cast<unsigned char>(text[i]) & 0x3F);
    }
    out.push_back(code);
  }
  return out;
}

char32_t Fold(char32_t c) {
  if (c >= 'A' && c <= 'Z') return c + 32;
  // Latin-1 capitals from 0xC0 to 0xDE fold by adding 32, except 0xD7 (×).
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 32;
  return c;
}

struct Element {
  enum Kind : std::uint8_t { kAny, kOne, kDigit, kChar, kSet } kind = kChar;
  char32_t c = 0;
  bool negated = false;
  std::vector<std::pair<char32_t, char32_t>> ranges;

  bool Matches(char32_t value) const {
    switch (kind) {
      case kOne:
        return true;
      case kDigit:
        return value >= '0' && value <= '9';
      case kChar:
        return Fold(value) == Fold(c);
      case kSet: {
        bool in = false;
        for (auto [low, high] : ranges) {
          // A value matches a range either raw or with both sides folded, so [a-z] matches Q
          // through q.
          if ((value >= low && value <= high) ||
              (Fold(value) >= Fold(low) && Fold(value) <= Fold(high))) {
            in = true;
          }
        }
        return in != negated;
      }
      default:
        return false;
    }
  }
};

std::optional<std::vector<Element>> Compile(const std::vector<char32_t>& pattern) {
  std::vector<Element> elements;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    Element element;
    char32_t c = pattern[i];
    if (c == '*') {
      element.kind = Element::kAny;
    } else if (c == '?') {
      element.kind = Element::kOne;
    } else if (c == '#') {
      element.kind = Element::kDigit;
    } else if (c == '[') {
      std::size_t j = i + 1;
      element.kind = Element::kSet;
      if (j < pattern.size() && pattern[j] == '!') {
        element.negated = true;
        ++j;
      }
      for (; j < pattern.size() && pattern[j] != ']'; ++j) {
        // A range needs a character after '-' that is not ']', so in "[a-]" the '-' is a listed
        // character.
        if (j + 2 < pattern.size() && pattern[j + 1] == '-' && pattern[j + 2] != ']') {
          element.ranges.push_back({pattern[j], pattern[j + 2]});
          j += 2;
        } else {
          element.ranges.push_back({pattern[j], pattern[j]});
        }
      }
      if (j >= pattern.size()) return std::nullopt;
      // "[]" matches nothing in Access; "[!]" any one character.
      if (element.ranges.empty() && element.negated) element.kind = Element::kOne;
      i = j;
    } else {
      element.c = c;
    }
    elements.push_back(std::move(element));
  }
  return elements;
}

}  // namespace

std::optional<bool> AccessLike(std::string_view pattern_text, std::string_view value_text) {
  auto elements = Compile(CodePoints(pattern_text));
  if (!elements) return std::nullopt;
  std::vector<char32_t> value = CodePoints(value_text);
  // matched[j]: the pattern so far matches the first j characters of the value.
  std::vector<bool> matched(value.size() + 1, false);
  matched[0] = true;
  for (const Element& element : *elements) {
    std::vector<bool> next(value.size() + 1, false);
    // A star reaches every position from the first one already matched, including that position
    // itself, covering the empty run.
    if (element.kind == Element::kAny) {
      bool any = false;
      for (std::size_t j = 0; j <= value.size(); ++j) {
        any = any || matched[j];
        next[j] = any;
      }
    } else {
      for (std::size_t j = 0; j < value.size(); ++j) {
        if (matched[j] && element.Matches(value[j])) next[j + 1] = true;
      }
    }
    matched = std::move(next);
  }
  return matched[value.size()];
}

}  // namespace vellutab::accessdb::sql
