#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace vellutab::accessdb::testing {

struct SampleFile {
  std::string path;
  std::string name;      // file name only
  std::string password;  // from the "password-<P>" part of the name, empty when none
};

// How GoogleTest prints a sample in test names and failures.
inline void PrintTo(const SampleFile& file, std::ostream* out) {
  *out << file.name;
}

// The readable sample databases (.mdb/.accdb directly in the shared access test folder, not the
// encrypted ones); empty when the folder is absent.
std::vector<SampleFile> SampleFiles();

// The encrypted samples (subfolder "encrypted").
std::vector<SampleFile> EncryptedSampleFiles();

// Standard output of a shell command, or nothing when it fails.
std::optional<std::string> RunCommand(const std::string& command);

// True when Debian's mdbtools programs are on the PATH.
bool HaveMdbTools();

// `text` quoted for a POSIX shell.
std::string ShellQuote(const std::string& text);

}  // namespace vellutab::accessdb::testing
