#pragma once

#include <string>

namespace vellutab {

// Makes a new, empty Access database file for the logon dialog when the file it names does not
// exist yet: the .accdb format for an ".accdb" extension in any case, Jet 4 .mdb for every other
// one, protected by the password when there is one.
class TAccessCreator {
 public:
  TAccessCreator(const std::string& file_name, std::string user_name, std::string password);

  // Raises the failure's text followed by "  Access file: " and the file name.
  void CreateDatabase() const;

 private:
  std::string file_name_;  // full path
  std::string user_name_;
  std::string password_;
};

// Creates the file through a TAccessCreator; true when it was made, errors propagate.
bool CreateAccessFile(const std::string& file_name, const std::string& user_name,
                      const std::string& password);

}  // namespace vellutab
