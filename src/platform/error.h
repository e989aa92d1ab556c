#pragma once

#include <stdexcept>
#include <string>

namespace vellutab {

// The one exception class of the program. Its message is the English text that logs and message
// boxes show, so callers construct it with the exact wording users see.
class Error : public std::runtime_error {
 public:
  explicit Error(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace vellutab
