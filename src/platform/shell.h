#pragma once

#include <string>

namespace vellutab {

// Opens a file or an address with the desktop's default program through xdg-open, which hands the
// target over and returns. The target is passed as one argument, never through a shell. Returns the
// error text, empty when xdg-open succeeded; when xdg-open ran and failed, the text ends with
// "(exit code N)": 2 for a target that does not exist, 3 when no program can open it.
std::string ShellOpen(const std::string& target);

}  // namespace vellutab
