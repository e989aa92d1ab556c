#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Helpers over UTF-8 text. "Characters" here are Unicode code points; case folding is ASCII only,
// which is what every name comparison of the program (keys, sections, loggers, extensions) needs.
namespace vellutab::text {

// True when the two texts are equal ignoring ASCII letter case.
bool SameText(std::string_view a, std::string_view b);

// Copy with ASCII letters lowered / raised; other bytes unchanged.
std::string LowerCase(std::string_view s);
std::string UpperCase(std::string_view s);

// Byte offset of the first occurrence of `needle` in `hay`, ignoring ASCII case; npos when absent.
std::size_t FindText(std::string_view hay, std::string_view needle);

// Without leading and trailing blanks and control characters (bytes up to 0x20), as Delphi's Trim.
std::string_view Trim(std::string_view s);

// Number of code points; an invalid byte counts as one character.
std::size_t CharCount(std::string_view s);

// The first `count` characters of `s` (the whole text when it is shorter).
std::string_view LeftChars(std::string_view s, std::size_t count);

// The last `count` characters of `s` (the whole text when it is shorter).
std::string_view RightChars(std::string_view s, std::size_t count);

}  // namespace vellutab::text
