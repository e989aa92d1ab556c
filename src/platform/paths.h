#pragma once

#include <string>
#include <string_view>

// Per-user folders and path-name helpers with the meanings the program relies on.
namespace vellutab::paths {

// The product's name as users see it; also the name of its per-user folders.
inline constexpr std::string_view kProductName = "Vellutab";

// The user's home folder ($HOME, else the password database).
std::string HomeDir();

// Per-user application-data folder for `name`, with a trailing "/": $XDG_DATA_HOME (default
// ~/.local/share) + "/" + name + "/". A name that equals the product name in any letter case maps
// to the one product folder. Created when missing; raises Error "Cannot create "<folder>""
// otherwise.
std::string AppDataDir(std::string_view name);

// Per-user configuration folder of the product with a trailing "/" ($XDG_CONFIG_HOME, default
// ~/.config), created when missing like AppDataDir.
std::string ConfigDir();

// The user's documents folder without a trailing separator: XDG_DOCUMENTS_DIR from the environment
// or user-dirs.dirs, else ~/Documents. Not created.
std::string DocumentsDir();

// Absolute path of the running executable.
std::string ExecutablePath();

// File name part of an executable path with the first case-sensitive ".exe" removed.
std::string AppNameFromPath(std::string_view executable_path);

// The text after the last "/" (the whole text when there is none).
std::string ExtractFileName(std::string_view path);

// The text before and including the last "/" (empty when there is none).
std::string ExtractFilePath(std::string_view path);

// Extension of the file name part, from its last "." with the dot; empty when it has none.
std::string ExtractFileExt(std::string_view path);

// The path with its extension replaced by `ext` (which includes the dot, or is empty).
std::string ChangeFileExt(std::string_view path, std::string_view ext);

// Absolute, lexically normal form of a path relative to the working folder (links not resolved).
std::string ExpandFileName(std::string_view path);

}  // namespace vellutab::paths
