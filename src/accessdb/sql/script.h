#pragma once

// Splitting a script of several statements: at each ";" that stands outside a 'string', a
// "string", a [name], a #date#, a "--" line comment and a "/* */" comment. Statements that hold
// nothing but blanks and comments are dropped. An unclosed string or comment runs to the end of
// the text, where the statement holding it then fails when it is run.

#include <string>
#include <string_view>
#include <vector>

namespace vellutab::accessdb::sql {

std::vector<std::string> SplitScript(std::string_view script);

}  // namespace vellutab::accessdb::sql
