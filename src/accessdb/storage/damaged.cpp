#include "accessdb/storage/damaged.h"

#include <string>

#include "platform/error.h"

namespace vellutab::accessdb {

void ThrowDamaged(std::string_view what, std::uint32_t page, SourcePlace where) {
  std::string message = "The Access file is damaged: ";
  message += what;
  message += " (";
  if (page != kNoPage) {
    message += "page " + std::to_string(page) + ", ";
  }
  // Only the file name: the build folder is of no interest in a log line.
  std::string_view file = where.file;
  if (auto slash = file.find_last_of('/'); slash != std::string_view::npos) {
    file.remove_prefix(slash + 1);
  }
  message += "noticed at ";
  message += file;
  message += ":" + std::to_string(where.line) + ")";
  throw Error(message);
}

}  // namespace vellutab::accessdb
