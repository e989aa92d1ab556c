#pragma once

// A new Access database for a test, made by the engine and filled by the statements given.

#include <initializer_list>
#include <string>

#include "dac/access_file_creator.h"
#include "dac/uni_connection.h"
#include "dac/uni_query.h"

namespace vellutab::testing {

inline void MakeDatabase(const std::string& path, std::initializer_list<const char*> statements,
                         const std::string& password = "") {
  CreateAccessDatabase(path, "", password);
  TUniConnection connection;
  connection.SetProviderName("Access");
  connection.SetDatabase(path);
  connection.SetPassword(password);
  connection.Connect();
  TUniQuery query(&connection);
  for (const char* sql : statements) {
    query.SetSQL(sql);
    query.ExecSQL();
  }
  connection.Disconnect();
}

}  // namespace vellutab::testing
