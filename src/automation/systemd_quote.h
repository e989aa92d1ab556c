#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vellutab {

// The value of an ExecStart=-like setting that runs words[0] with the other words as its
// arguments, each reaching the program exactly as given: no "$" or "%" expansion, no word
// splitting, control characters included. words[0] is an absolute path or a bare program name.
// Raises Error when words is empty, when the program is a relative path with a folder in it, or
// when it holds a control character.
std::string SystemdCommandLine(const std::vector<std::string>& words);

// A text for a unit setting that expands "%" specifiers but takes no quotes (Description=,
// WorkingDirectory=): each "%" doubled. Raises Error when the text holds a control character, which
// would end the setting's line.
std::string SystemdPlainValue(std::string_view text);

}  // namespace vellutab
