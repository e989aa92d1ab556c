/*
 * Locates the Access sample databases under VELLUTAB_SHARED_DIR and provides shell helpers for
 * running and quoting commands. FilesIn scans one folder, keeps .mdb and .accdb files sorted by
 * name and takes any password from the name. SampleFiles, EncryptedSampleFiles and SamplePath
 * rescan the folder on each call. TempFolder owns a folder made by mkdtemp that its destructor
 * deletes, so copies made with Copy go with it.
 */
#include "sample_files.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <stdexcept>

#include <stdlib.h>

namespace vellutab::accessdb::testing {

namespace {

std::vector<SampleFile> FilesIn(const std::filesystem::path& folder) {
  std::vector<SampleFile> files;
  std::error_code error;
  // A missing folder gives an empty list rather than an exception.
  if (!std::filesystem::is_directory(folder, error)) return files;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    if (!entry.is_regular_file()) continue;
    std::string extension = entry.path().extension().string();
    if (extension != ".mdb" && extension != ".accdb") continue;
    SampleFile file;
    file.path = entry.path().string();
    file.name = entry.path().filename().string();
    std::string stem = entry.path().stem().string();
    // 9 is the length of "password-", so a stem "db-password-abc" yields the password "abc".
    if (auto at = stem.find("password-"); at != std::string::npos) {
      file.password = stem.substr(at + 9);
    }
    files.push_back(file);
  }
  // Directory order is unspecified, so sorting keeps test order and names stable.
  std::sort(files.begin(), files.end(),
            [](const SampleFile& a, const SampleFile& b) { return a.name < b.name; });
  return files;
}

}  // namespace

std::vector<SampleFile> SampleFiles() {
  return FilesIn(std::filesystem::path(VELLUTAB_SHARED_DIR) / "testdata" / "access");
}

std::vector<SampleFile> EncryptedSampleFiles() {
  return FilesIn(std::filesystem::path(VELLUTAB_SHARED_DIR) / "testdata" / "access" / "encrypted");
}

std::optional<std::string> RunCommand(const std::string& command) {
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return std::nullopt;
  std::string output;
  char buffer[65536];
  std::size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
    output.append(buffer, got);
  // Any non-zero exit status discards the output collected so far.
  if (::pclose(pipe) != 0) return std::nullopt;
  return output;
}

bool HaveMdbTools() {
  // Computed once per process; `command -v` exits non-zero when mdb-export is not found.
  static const bool have = RunCommand("command -v mdb-export >/dev/null 2>&1").has_value();
  return have;
}

std::string ShellQuote(const std::string& text) {
  std::string out = "'";
  for (char c : text) {
    if (c == '\'') {
      // A quote ends the quoted run, adds an escaped quote and reopens it, so it's becomes
      // 'it'\''s'.
      out += "'\\''";
    } else {
      out += c;
    }
  }
  return out + "'";
}

std::string SamplePath(const std::string& name) {
  for (const auto& sample : SampleFiles()) {
    if (sample.name == name) return sample.path;
  }
  return {};
}

TempFolder::TempFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "accessdb-XXXXXX").string();
  // mkdtemp replaces the XXXXXX in the buffer itself, so path_ holds the name of the folder it
  // created.
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempFolder::~TempFolder() {
  std::error_code ignored;
  // Errors are ignored so the destructor never throws.
  std::filesystem::remove_all(path_, ignored);
}

std::string TempFolder::Copy(const std::string& from) const {
  auto to = std::filesystem::path(path_) / std::filesystem::path(from).filename();
  // With default copy options this throws when a file of that name is already in the folder.
  std::filesystem::copy_file(from, to);
  return to.string();
}

}  // namespace vellutab::accessdb::testing
