#pragma once

#include <string>

namespace vellutab {

// Runs SQL script text on a database connection.
class TSqlExecutor {
 public:
  virtual ~TSqlExecutor() = default;
  // Runs the statements in order and stops at the first failing one, raising Error with the
  // database's message. Returns true when every statement ran.
  virtual bool ExecuteScript(const std::string& text) = 0;
};

}  // namespace vellutab
