#include "database/uni_sql_executor.h"

#include "dac/uni_connection.h"
#include "dac/uni_script.h"
#include "log/log.h"

namespace vellutab {

TUniSqlExecutor::TUniSqlExecutor(TUniConnection* connection)
    : script_(std::make_unique<TUniScript>(connection)), connection_(connection) {}

TUniSqlExecutor::~TUniSqlExecutor() = default;

void TUniSqlExecutor::SetConnection(TUniConnection* connection) {
  connection_ = connection;
  script_->SetConnection(connection);
}

// The flag is cleared before the message travels on, so a caller that catches the error and
// asks Succeeded() afterwards sees the failure.
bool TUniSqlExecutor::ExecuteScript(const std::string& text) {
  GetLogger().Debug(text);
  success_ = true;
  script_->SetConnection(connection_);
  script_->SetSQL(text);
  try {
    script_->Execute();
  } catch (...) {
    success_ = false;
    throw;
  }
  return success_;
}

}  // namespace vellutab
