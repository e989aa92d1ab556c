/*
 * Says where the program keeps its files on a Linux desktop, following the XDG base-directory
 * variables with fallbacks under the home folder. It also splits and rebuilds path texts, using
 * "/" as the only separator. The data and config folder functions create their folder and return
 * it with a trailing "/". DocumentsDir only looks the folder up and returns it without one.
 */
#include "platform/paths.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <pwd.h>
#include <unistd.h>

#include "platform/files.h"
#include "platform/text.h"

namespace vellutab::paths {
namespace {

namespace fs = std::filesystem;

// Only an absolute value counts; an unset, empty or relative variable gives the fallback.
std::string EnvOr(const char* name, const std::string& fallback) {
  const char* value = std::getenv(name);
  return (value != nullptr && *value == '/') ? std::string(value) : fallback;
}

// Adds the trailing "/" that the callers' results carry, then passes the folder to
// files::ForceDirectories.
std::string EnsureFolder(std::string folder) {
  if (folder.back() != '/') folder += '/';
  files::ForceDirectories(folder);
  return folder;
}

// XDG_DOCUMENTS_DIR as user-dirs.dirs states it: a quoted path that may start with "$HOME".
std::string DocumentsFromUserDirs() {
  // A missing file leaves the stream failed, so the loop never runs and the result is empty.
  std::ifstream in(EnvOr("XDG_CONFIG_HOME", HomeDir() + "/.config") + "/user-dirs.dirs");
  std::string line;
  constexpr std::string_view kKey = "XDG_DOCUMENTS_DIR=";
  while (std::getline(in, line)) {
    const std::string_view trimmed = text::Trim(line);
    if (!trimmed.starts_with(kKey)) continue;
    std::string value(text::Trim(trimmed.substr(kKey.size())));
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
      value = value.substr(1, value.size() - 2);
    }
    // "$HOME/Docs" becomes the home folder plus "/Docs"; a value that is still not absolute is
    // skipped, and later lines are tried.
    if (value.starts_with("$HOME")) value = HomeDir() + value.substr(5);
    if (value.starts_with('/')) return value;
  }
  return {};
}

}  // namespace

std::string HomeDir() {
  if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') return home;
  // Without HOME, the password entry of the effective user; "/" when even that is missing.
  if (const passwd* entry = ::getpwuid(::geteuid()); entry != nullptr) return entry->pw_dir;
  return "/";
}

std::string AppDataDir(std::string_view name) {
  const std::string folder_name =
      text::SameText(name, kProductName) ? text::LowerCase(kProductName) : std::string(name);
  return EnsureFolder(EnvOr("XDG_DATA_HOME", HomeDir() + "/.local/share") + "/" + folder_name);
}

std::string ConfigDir() {
  return EnsureFolder(EnvOr("XDG_CONFIG_HOME", HomeDir() + "/.config") + "/" +
                      text::LowerCase(kProductName));
}

std::string DocumentsDir() {
  std::string folder = EnvOr("XDG_DOCUMENTS_DIR", DocumentsFromUserDirs());
  if (folder.empty()) folder = HomeDir() + "/Documents";
  // Trailing slashes are removed, but a bare "/" stays.
  while (folder.size() > 1 && folder.back() == '/')
    folder.pop_back();
  return folder;
}

std::string ExecutablePath() {
  std::error_code error;
  const fs::path path = fs::read_symlink("/proc/self/exe", error);
  // Empty when /proc/self/exe cannot be read.
  return error ? std::string() : path.string();
}

std::string AppNameFromPath(std::string_view executable_path) {
  std::string name = ExtractFileName(executable_path);
  // Removes the first ".exe" wherever it stands in the name, not only at the end.
  if (const auto pos = name.find(".exe"); pos != std::string::npos) name.erase(pos, 4);
  return name;
}

std::string ExtractFileName(std::string_view path) {
  const auto slash = path.rfind('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string ExtractFilePath(std::string_view path) {
  const auto slash = path.rfind('/');
  return std::string(slash == std::string_view::npos ? std::string_view()
                                                     : path.substr(0, slash + 1));
}

std::string ExtractFileExt(std::string_view path) {
  const std::string name = ExtractFileName(path);
  const auto dot = name.rfind('.');
  // The extension keeps its dot and comes from the file name only: "a.tar.gz" gives ".gz", and
  // "/x.d/file" gives nothing.
  return dot == std::string::npos ? std::string() : name.substr(dot);
}

std::string ChangeFileExt(std::string_view path, std::string_view ext) {
  const std::size_t name_start = ExtractFilePath(path).size();
  const auto dot = path.rfind('.');
  // A dot inside a folder name is ignored, so "/x.d/file" with ".txt" gives "/x.d/file.txt".
  const std::size_t stem_end =
      (dot == std::string_view::npos || dot < name_start) ? path.size() : dot;
  return std::string(path.substr(0, stem_end)) + std::string(ext);
}

std::string ExpandFileName(std::string_view path) {
  std::error_code error;
  // A relative path is joined to the current folder; on failure the path is used as given.
  // lexically_normal folds "." and ".." without touching the disk, so symbolic links are not
  // resolved.
  fs::path absolute = fs::absolute(fs::path(path), error);
  if (error) absolute = fs::path(path);
  return absolute.lexically_normal().string();
}

}  // namespace vellutab::paths
