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

// Key text of the stored-password cipher when "config.ini" names none. Chosen once: passwords
// stored with one key text read back only with the same one, so it never changes.
inline constexpr std::string_view kBuiltInPasswordKey = "r7Kq!";

// The settings read from "config.ini" at start.
struct TProgramConfig {
  std::string DefaultFieldType;  // section "DBImport"
  int ReadBuffer = 50;           // section "DBRead", or "Unload" when "DBRead" gives 50
  // Section "Security", key "PasswordKey": an installation's own key text for the passwords kept
  // in session files and the settings store (keep that config.ini readable by its owner only).
  // Missing or empty: the built-in key text.
  std::string PasswordKey{kBuiltInPasswordKey};
  // Section "Excel", key "NativeReaderFirst" (1 = on): workbooks are read for their display texts
  // first, the values reader being the fallback, instead of the other way round.
  bool NativeReaderFirst = false;
  // Section "Help": the product's web page and the support mail address behind the help menu and
  // the about box. Empty (the default): the menu items are hidden.
  std::string Homepage;
  std::string SupportEmail;
  // Section "Web": the folders holding the maker's endpoints, "UpdateServer" for the version
  // check and the update news, "ReportServer" for error reports. Empty (the default): no update
  // check is ever made, and error reports are saved as files instead of being sent.
  std::string UpdateServer;
  std::string ReportServer;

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

}  // namespace vellutab
