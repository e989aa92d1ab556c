#pragma once

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vellutab {

// The arguments a command-line run was started with (without the program name), each split once
// at its first "=" into a name and a value. The program entry makes this from argv and hands it
// to whoever needs it.
class CommandArguments {
 public:
  struct Argument {
    std::string text;  // as given
    // The text before the first "=", as given; none for a bare word.
    std::optional<std::string> name;
    std::string value;  // the text after the first "=", trimmed
  };

  CommandArguments() = default;
  explicit CommandArguments(const std::vector<std::string>& arguments);
  CommandArguments(std::initializer_list<std::string> arguments);

  // The value of the first argument whose name matches without regard to letter case; empty when
  // there is none. Bare words never match.
  std::string Value(std::string_view name) const;

  const std::vector<Argument>& Items() const { return items_; }
  bool Empty() const { return items_.empty(); }

 private:
  std::vector<Argument> items_;
};

}  // namespace vellutab
