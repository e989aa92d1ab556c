#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vellutab {

// The SQL files opened or saved lately, newest first, in the per-user settings store.
class TSqlMruList {
 public:
  static constexpr std::string_view kKey = "Software\\Dunmarra\\Vellutab\\SqlFileList";

  void Add(std::string_view path);
  std::vector<std::string> Items() const;
};

}  // namespace vellutab
