#include "automation/systemd_quote.h"

#include <array>
#include <cstdio>

#include "platform/error.h"

namespace vellutab {
namespace {

bool IsControl(char c) {
  return static_cast<unsigned char>(c) < 0x20 || c == 0x7F;
}

bool HasControl(std::string_view text) {
  for (const char c : text) {
    if (IsControl(c)) return true;
  }
  return false;
}

// One word in double quotes with C-style escapes, which systemd undoes when it splits the line;
// "%" is doubled because specifiers are expanded before the line is split.
std::string QuotedWord(std::string_view word) {
  std::string quoted = "\"";
  for (const char c : word) {
    switch (c) {
      case '\\':
        quoted += "\\\\";
        break;
      case '"':
        quoted += "\\\"";
        break;
      case '%':
        quoted += "%%";
        break;
      case '\n':
        quoted += "\\n";
        break;
      case '\t':
        quoted += "\\t";
        break;
      case '\r':
        quoted += "\\r";
        break;
      default:
        if (IsControl(c)) {
          std::array<char, 8> hex{};
          std::snprintf(hex.data(), hex.size(), "\\x%02x", static_cast<unsigned>(c));
          quoted += hex.data();
          break;
        }
        quoted += c;
    }
  }
  return quoted + "\"";
}

}  // namespace

std::string SystemdCommandLine(const std::vector<std::string>& words) {
  if (words.empty() || words[0].empty()) throw Error("No program is given.");
  const std::string& program = words[0];
  if (HasControl(program)) throw Error("The program's path holds a control character.");
  if (program.front() != '/' && program.find('/') != std::string::npos)
    throw Error("The program must be given with its full path: " + program);
  // The leading ":" turns off systemd's "$" substitution for the whole line, so no argument needs
  // its dollars doubled. Only an unquoted lone ";" separates commands, and every word is quoted.
  std::string line = ":";
  // systemd refuses a program path holding quotes or backslashes, even escaped ones; such a program
  // is started by a shell that is given the path as $0 and never reads it as a command.
  if (program.find_first_of("\"'\\") != std::string::npos)
    line += "/bin/sh -c \"exec \\\"$0\\\" \\\"$@\\\"\" ";
  line += QuotedWord(program);
  for (std::size_t i = 1; i < words.size(); ++i)
    line += " " + QuotedWord(words[i]);
  return line;
}

std::string SystemdPlainValue(std::string_view text) {
  if (HasControl(text)) throw Error("A control character cannot be written to a unit file.");
  std::string value;
  for (const char c : text) {
    value += c;
    if (c == '%') value += '%';
  }
  return value;
}

}  // namespace vellutab
