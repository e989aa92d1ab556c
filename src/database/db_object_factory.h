#pragma once

#include <string>

namespace vellutab {

class CommandArguments;
class TMyIniFile;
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
  virtual bool LogonFromParams(const CommandArguments& params) = 0;
  // Connects with a section of a session file read already; raises "Can not via ini login
  // database ...".
  virtual bool LogonFromIni(const TMyIniFile& ini, const std::string& section) = 0;
  // Runs SQL script text on the factory's connection.
  virtual TSqlExecutor& SqlExecutor() = 0;
};

}  // namespace vellutab
