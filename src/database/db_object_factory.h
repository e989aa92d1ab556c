#pragma once

#include <string>
#include <vector>

namespace vellutab {

class TSqlExecutor;

// The objects of one database the program talks to: its logon (connection and options), its
// dictionary and its script executor. What the command line asks of it is declared here; the
// Access factory provides it over the engine's connection.
class TDBObjectFactory {
 public:
  TDBObjectFactory() = default;
  TDBObjectFactory(const TDBObjectFactory&) = delete;
  TDBObjectFactory& operator=(const TDBObjectFactory&) = delete;
  virtual ~TDBObjectFactory() = default;

  // Connects with the "access_..." command-line arguments; raises
  // "Can not via cmd login database <db>. <message>" on failure.
  virtual bool LogonFromParams(const std::vector<std::string>& params) = 0;
  // Connects with a section of a session file; raises "Can not via ini login database ...".
  virtual bool LogonFromIni(const std::string& file_name, const std::string& section) = 0;
  // Runs SQL script text on the factory's connection.
  virtual TSqlExecutor& SqlExecutor() = 0;
};

}  // namespace vellutab
