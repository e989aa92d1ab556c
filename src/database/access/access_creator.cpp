#include "database/access/access_creator.h"

#include <utility>

#include "dac/access_file_creator.h"
#include "platform/paths.h"

namespace vellutab {

TAccessCreator::TAccessCreator(const std::string& file_name, std::string user_name,
                               std::string password)
    : file_name_(paths::ExpandFileName(file_name)),
      user_name_(std::move(user_name)),
      password_(std::move(password)) {}

void TAccessCreator::CreateDatabase() const {
  // The engine's message already ends with the file's name in the wording the dialog shows.
  CreateAccessDatabase(file_name_, user_name_, password_);
}

bool CreateAccessFile(const std::string& file_name, const std::string& user_name,
                      const std::string& password) {
  TAccessCreator(file_name, user_name, password).CreateDatabase();
  return true;
}

}  // namespace vellutab
