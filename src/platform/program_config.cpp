/*
 * Loads the program's settings from "config.ini" into one function-local static, which
 * ProgramConfig hands out read-only. ReadConfig sets the ANSI code page before reading anything
 * else, then fills each field and finally sets the regional settings from the "Locale" section.
 * SaveDefaultFieldType changes the same static and writes the value back to the file.
 */
#include "platform/program_config.h"

#include "platform/code_page.h"
#include "platform/error.h"
#include "platform/files.h"
#include "platform/ini_file.h"
#include "platform/locale_settings.h"
#include "platform/paths.h"

namespace vellutab {
namespace {

constexpr int kDefaultReadBuffer = 50;
constexpr int kMaxReadBuffer = 65535;

TProgramConfig& ConfigSlot() {
  static TProgramConfig config;
  return config;
}

}  // namespace

int TProgramConfig::ReadBufferRows() const {
  // Any value from 1 to 65535 is used as it is; 0, negatives or 70000 give 50.
  return (ReadBuffer < 1 || ReadBuffer > kMaxReadBuffer) ? kDefaultReadBuffer : ReadBuffer;
}

std::string ConfigFileName() {
  return paths::AppDataDir(paths::kProductName) + "config.ini";
}

void ReadConfig() {
  ReadConfig(ConfigFileName());
}

void ReadConfig(const std::string& file_name) {
  // With no file, the settings keep their defaults and neither the code page nor the locale is
  // changed.
  if (!files::FileExists(file_name)) return;
  // The code page comes first: it decides how the rest of the file reads.
  codepage::SetAnsiCodePage(TMyIniFile(file_name).ReadString("Locale", "AnsiCodePage", ""));
  const TMyIniFile ini(file_name);
  TProgramConfig& config = ConfigSlot();
  config.DefaultFieldType = ini.ReadString("DBImport", "DefaultFieldType", "");
  config.ReadBuffer = ini.ReadInteger("DBRead", "ReadBuffer", kDefaultReadBuffer);
  // "Unload" is only consulted when "DBRead" gives exactly 50, whether by default or explicitly;
  // for example DBRead missing and Unload=200 gives 200, while DBRead=100 ignores Unload.
  if (config.ReadBuffer == kDefaultReadBuffer) {
    config.ReadBuffer = ini.ReadInteger("Unload", "ReadBuffer", kDefaultReadBuffer);
  }
  config.NativeReaderFirst = ini.ReadInteger("Excel", "NativeReaderFirst", 0) != 0;
  config.Homepage = ini.ReadString("Help", "Homepage", "");
  config.SupportEmail = ini.ReadString("Help", "SupportEmail", "");
  config.UpdateServer = ini.ReadString("Web", "UpdateServer", "");
  config.ReportServer = ini.ReadString("Web", "ReportServer", "");
  config.PasswordKey = ini.ReadString("Security", "PasswordKey", "");
  // An empty "PasswordKey" entry counts as missing, so the field is never left empty.
  if (config.PasswordKey.empty()) config.PasswordKey = kBuiltInPasswordKey;
  // ResolveLocale pulls each key from the "Locale" section through this callback instead of
  // receiving the file itself.
  SetCurrentLocale(
      ResolveLocale([&ini](std::string_view key) { return ini.ReadValue("Locale", key); }));
}

const TProgramConfig& ProgramConfig() {
  return ConfigSlot();
}

void SaveDefaultFieldType(const std::string& field_type) {
  ConfigSlot().DefaultFieldType = field_type;
  const std::string file_name = ConfigFileName();
  if (!files::FileExists(file_name)) {
    // A failure to create the file is raised with the error text that CreateOrEmptyFile returns;
    // the in-memory value has already been changed by then.
    if (const std::string error = files::CreateOrEmptyFile(file_name); !error.empty()) {
      throw Error(error);
    }
  }
  TMyIniFile(file_name).WriteString("DBImport", "DefaultFieldType", field_type);
}

}  // namespace vellutab
