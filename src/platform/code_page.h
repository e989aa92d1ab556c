#pragma once

#include <string>
#include <string_view>
#include <vector>

// The "ANSI" code page: the encoding of log files, INI files and other text files the program
// writes for people and for Windows-era tools. It is UTF-8 unless a setting names another code page
// (for example "windows-1252"), in which case text is converted through iconv.
namespace vellutab::codepage {

// Name of the ANSI code page in force ("UTF-8" by default).
const std::string& AnsiCodePage();

// Sets the ANSI code page by its iconv name; an empty name restores UTF-8. Raises Error when iconv
// does not know the name.
void SetAnsiCodePage(const std::string& name);

// UTF-8 text as bytes in the ANSI code page; characters the code page lacks become "?".
std::string ToAnsi(std::string_view utf8);

// Bytes in the ANSI code page as UTF-8 text; a leading UTF-8 byte-order mark is dropped.
std::string FromAnsi(std::string_view bytes);

// Text without a leading UTF-8 byte-order mark.
std::string_view StripUtf8Bom(std::string_view bytes);

// The lines of a text, accepting CR LF, LF and a lone CR as line ends. A final line end does not
// start another line.
std::vector<std::string> SplitLines(std::string_view text);

}  // namespace vellutab::codepage
