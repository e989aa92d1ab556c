#pragma once

// Texts of the about box and of its link label.

#include <string>
#include <string_view>

namespace vellutab {

// "Vellutab (x64)": the product and the bitness of the running program.
std::string AboutProductText();
// "Version <major>.<minor> (Release <release> Build <build>)" of the running program.
std::string AboutVersionText();
// The notice line, with the given year.
std::string AboutNoticeText(int year);

// What a link label opens: its text as it is after a "Homepage:" label, otherwise a mail
// address ("mailto:" + text).
std::string LinkTarget(std::string_view label_before, std::string_view link);

// The message for a failed "open" of the shell, by its Windows-style result code; every other
// code up to 32 is "Unknownrror in ShellExecte.".
std::string ShellOpenMessage(int code);
// The result code a failure text of ShellOpen stands for: a target that does not exist is 2, no
// program to open it 31, anything else an unknown code.
int ShellOpenCode(std::string_view failure);

}  // namespace vellutab
