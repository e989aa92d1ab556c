#pragma once

#include <memory>
#include <string>

#include "database/sql_executor.h"

namespace vellutab {

class TUniConnection;
class TUniScript;

// Runs SQL script text on a data-access connection with the layer's script runner: statements are
// split at ";" outside literals, names and comments, and "&name" macros are replaced (by empty
// text, as nothing sets them here).
class TUniSqlExecutor : public TSqlExecutor {
 public:
  // `connection` is not owned and may be set later.
  explicit TUniSqlExecutor(TUniConnection* connection = nullptr);
  ~TUniSqlExecutor() override;
  TUniSqlExecutor(const TUniSqlExecutor&) = delete;
  TUniSqlExecutor& operator=(const TUniSqlExecutor&) = delete;

  void SetConnection(TUniConnection* connection);
  TUniConnection* Connection() const { return connection_; }

  // Logs the text at debug level and runs its statements in order. The first failing statement
  // stops the run (the ones before it stay done) and its database message is raised. Returns
  // true when every statement ran.
  bool ExecuteScript(const std::string& text) override;
  // The outcome of the last ExecuteScript.
  bool Succeeded() const { return success_; }

 private:
  std::unique_ptr<TUniScript> script_;
  TUniConnection* connection_ = nullptr;
  bool success_ = false;
};

}  // namespace vellutab
