/*
 * Splits each argument once, at its first "=", into an untrimmed name and a trimmed value, then
 * looks values up by name.
 */
#include "arguments/command_arguments.h"

#include "platform/text.h"

namespace vellutab {
namespace {

CommandArguments::Argument Split(const std::string& text) {
  const std::size_t equals = text.find('=');
  // A bare word gets no name, so Value never matches it.
  if (equals == std::string::npos) return {text, std::nullopt, {}};
  const std::string_view whole(text);
  // For example, "a = b=c " gives the name "a " and the value "b=c".
  return {text, std::string(whole.substr(0, equals)),
          std::string(text::Trim(whole.substr(equals + 1)))};
}

}  // namespace

CommandArguments::CommandArguments(const std::vector<std::string>& arguments) {
  items_.reserve(arguments.size());
  for (const std::string& text : arguments)
    items_.push_back(Split(text));
}

CommandArguments::CommandArguments(std::initializer_list<std::string> arguments)
    : CommandArguments(std::vector<std::string>(arguments)) {}

std::string CommandArguments::Value(std::string_view name) const {
  for (const Argument& argument : items_) {
    // When two arguments share a name, the earlier one wins.
    if (argument.name && text::SameText(*argument.name, name)) return argument.value;
  }
  return {};
}

}  // namespace vellutab
