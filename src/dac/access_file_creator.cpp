/*
 * Creates an empty Access database file, taking the format from the path and adding the path to
 * any failure text.
 */
#include "dac/access_file_creator.h"

#include "accessdb/new_database.h"
#include "platform/error.h"

namespace vellutab {

void CreateAccessDatabase(const std::string& path, const std::string& /*user_name*/,
                          const std::string& password) {
  try {
    accessdb::NewDatabaseOptions options;
    options.format = accessdb::FormatForPath(path);
    options.password = password;
    accessdb::CreateDatabaseFile(path, options);
  } catch (const Error& error) {
    throw Error(std::string(error.what()) + "  Access file: " + path);
  }
}

}  // namespace vellutab
