#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vellutab {

// The words of a task's parameters text, split as a POSIX shell splits a command line but without
// any expansion: blanks separate words; single quotes keep everything up to the next single quote;
// double quotes keep everything but a backslash before ", \, $ or `, which stands for that
// character; elsewhere a backslash keeps the next character. Nothing when a quote is left open or
// the text ends in a lone backslash.
std::optional<std::vector<std::string>> SplitCommandWords(std::string_view text);

}  // namespace vellutab
