/*
 * Finds the value of a name=value command-line argument by scanning the list in order.
 */
#include "database/logon/command_params.h"

#include "platform/text.h"

namespace vellutab {

std::string CommandParamValue(const std::vector<std::string>& params, std::string_view name) {
  for (const std::string& param : params) {
    const std::size_t equals = param.find('=');
    if (equals == std::string::npos) continue;
    // Only the text before the first "=" is the name, so "a=b=c" has the name "a" and the value
    // "b=c".
    if (text::SameText(std::string_view(param).substr(0, equals), name)) {
      return std::string(text::Trim(std::string_view(param).substr(equals + 1)));
    }
  }
  return {};
}

}  // namespace vellutab
