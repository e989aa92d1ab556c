#pragma once

#include <string>

// Texts about the machine and the user, for system information and defaults.
namespace vellutab::sysinfo {

std::string OsVersionText();       // PRETTY_NAME of os-release, kernel release and machine
std::string OsArchitecture();      // "x64" on 64-bit machines, else "x86"
std::string SystemLanguageName();  // display name of the language of the regional settings
std::string ComputerName();
std::string CurrentUserName();
bool IsUserAnAdmin();  // the effective user is root

}  // namespace vellutab::sysinfo
