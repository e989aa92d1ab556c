#pragma once

#include <string>
#include <string_view>

// The program's own settings: "config.ini" in the application-data folder, and the values and
// recent lists of the per-user settings store.
namespace vellutab {

inline constexpr std::string_view kProductKey = "Software\\Dunmarra\\Vellutab";
inline constexpr std::string_view kSessionListKey = "Software\\Dunmarra\\Vellutab\\SessionList";
inline constexpr std::string_view kNTo1SessionListKey =
    "Software\\Dunmarra\\Vellutab\\NTo1SessionList";
inline constexpr std::string_view kExcelListKey = "Software\\Dunmarra\\Vellutab\\excellist";
inline constexpr std::string_view kFolderListKey = "Software\\Dunmarra\\Vellutab\\folderlist";
inline constexpr std::string_view kSqlFileListKey = "Software\\Dunmarra\\Vellutab\\SqlFileList";

// The settings read from "config.ini" at start.
struct TProgramConfig {
  std::string DefaultFieldType;  // section "DBImport"
  int ReadBuffer = 50;           // section "DBRead", or "Unload" when "DBRead" gives 50

  // Rows a database reader fetches at a time: ReadBuffer, or 50 when it is outside 1 ... 65535.
  int ReadBufferRows() const;
};

// Path of "config.ini" in the product's application-data folder.
std::string ConfigFileName();

// Reads "config.ini" (when it exists) into the process-wide settings; its "Locale" section sets
// the regional settings and the ANSI code page ("AnsiCodePage").
void ReadConfig();
void ReadConfig(const std::string& file_name);
const TProgramConfig& ProgramConfig();

// Sets "DefaultFieldType" and writes it to "config.ini", creating the file when missing.
void SaveDefaultFieldType(const std::string& field_type);

// A value of the settings store under a key path; reading creates the key and leaves an empty
// value behind when the value was missing.
std::string ReadRegString(std::string_view key, std::string_view name);
void WriteRegString(std::string_view key, std::string_view name, std::string_view value);

// Booleans kept as text: written "-1" / "0", read as true only for "-1" or "True" in any case.
bool TextToBool(std::string_view text);
std::string BoolToText(bool value);

// The file version of a program file, "v<major>.<minor>.<release> build <build>"; for this
// program's own executable it is the compiled-in version. Otherwise
// "GetFileVersionInfo failed: (<code>) <reason>"; empty for an empty path.
std::string ProgramVersionText(const std::string& path);
// "x64" for a 64-bit executable, otherwise (also for a missing file) "x86".
std::string ProgramBitness(const std::string& path);

}  // namespace vellutab
