#pragma once

// The substitution variables of an SQL window's script: "DEFINE name=value" anywhere in a line
// (also inside a comment) defines a name, and "&&name" in the text is replaced by its value.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vellutab {

class TDefinedValuesParser {
 public:
  // Reads the definitions of `text` and returns it with every "&&name" of a defined name
  // replaced; the text is unchanged when nothing is defined.
  std::string Substitute(std::string_view text);

  // The words of the last text's DEFINE lines, in order; a word "name=value" defines the name.
  const std::vector<std::string>& Definitions() const { return definitions_; }
  // Whether `name` is defined (letter case ignored) and, when it is, its value.
  bool Lookup(std::string_view name, std::string& value) const;

 private:
  void ReadDefinitions(std::string_view text);

  std::vector<std::string> definitions_;
};

// Splits a text into words as a command line is: blanks separate words, double quotes group
// blanks into a word and are removed.
std::vector<std::string> SplitCommandLineWords(std::string_view text);

}  // namespace vellutab
