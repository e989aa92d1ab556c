#pragma once

// TUniScript: runs a text of several statements one after another on a connection. Statements
// are separated at ";" outside 'strings', "strings", [names], #dates# and comments ("--" to the
// end of the line, "/* */"); empty ones are skipped. Macros written "&name" outside those are
// replaced by their values before the text is split; "&&name" is left alone, and an "&" with a
// blank after it is the concatenation operator, not a macro. The first statement that fails
// stops the script and its database message is raised; the statements before it stay done.
//
// A statement that returns rows is opened in the data set query when one is set (the last one
// stays open there), otherwise it is run and its rows dropped.

#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "dac/uni_connection.h"
#include "dac/uni_query.h"

namespace vellutab {

class TUniScript : public TConnectionClient {
 public:
  explicit TUniScript(TUniConnection* connection = nullptr);
  ~TUniScript() override;
  TUniScript(const TUniScript&) = delete;
  TUniScript& operator=(const TUniScript&) = delete;

  TUniConnection* Connection() const { return connection_; }
  void SetConnection(TUniConnection* connection);
  const std::string& SQL() const { return sql_; }
  // Forgets the macro values of the former text.
  void SetSQL(std::string_view sql);
  // The query row-returning statements are opened in; not owned, may be null.
  TUniQuery* DataSet() const { return data_set_; }
  void SetDataSet(TUniQuery* query) { data_set_ = query; }

  // The distinct macro names of the text in order of first use (ASCII case ignored).
  std::vector<std::string> MacroNames() const;
  // The value a macro is replaced by; a macro without a value is replaced by "".
  void SetMacro(std::string_view name, std::string_view value);
  // The text after macro replacement.
  std::string ExpandedSQL() const;
  // The statements Execute runs, in order.
  std::vector<std::string> Statements() const;

  // Called after each statement that ran: its text, the rows it affected, and whether it left
  // rows open in the data set.
  using AfterStatement =
      std::function<void(const std::string& statement, std::size_t rows_affected, bool has_rows)>;
  void SetAfterStatement(AfterStatement callback) { after_statement_ = std::move(callback); }

  // Runs every statement; raises the first failure's database message.
  void Execute();
  // Rows affected by all statements of the last Execute.
  std::size_t TotalRowsAffected() const { return total_rows_affected_; }

  void ConnectionClosing() override {}
  void ConnectionDestroyed() override { connection_ = nullptr; }

 private:
  TUniConnection* connection_ = nullptr;
  TUniQuery* data_set_ = nullptr;
  std::string sql_;
  std::map<std::string, std::string> macros_;  // lower-cased name -> value
  AfterStatement after_statement_;
  std::size_t total_rows_affected_ = 0;
};

// Where "&name" macros stand in `sql`: offset of the "&", length with the name, and the name.
struct MacroUse {
  std::size_t offset = 0;
  std::size_t length = 0;
  std::string name;
};
std::vector<MacroUse> FindMacros(std::string_view sql);

}  // namespace vellutab
