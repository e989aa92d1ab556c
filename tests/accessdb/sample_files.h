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

// Path of the readable sample called `name`, or empty when it is absent.
std::string SamplePath(const std::string& name);

// A fresh folder under the temporary directory, removed with everything in it at the end.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::string& Path() const { return path_; }
  // Copies `from` into the folder under its own name; returns the copy's path.
  std::string Copy(const std::string& from) const;

 private:
  std::string path_;
};

}  // namespace vellutab::accessdb::testing
