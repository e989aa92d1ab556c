#pragma once

#include <string>

namespace vellutab {

// Opens a file or an address with the desktop's default program through xdg-open, which hands the
// target over and returns. The target is passed as one argument, never through a shell. Returns the
// error text, empty when xdg-open succeeded.
std::string ShellOpen(const std::string& target);

}  // namespace vellutab
