/*
 * Keeps the process-wide settings from config.ini in one function-local object: ReadConfig fills
 * it, ProgramConfig returns it, and SaveDefaultFieldType updates it and writes the value back. The
 * file also wraps the per-user settings store, turns booleans into text and back, and reports
 * program versions and bitness.
 */
#include "app/settings.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "platform/code_page.h"
#include "platform/error.h"
#include "platform/files.h"
#include "platform/ini_file.h"
#include "platform/locale_settings.h"
#include "platform/paths.h"
#include "platform/settings_store.h"
#include "platform/system_info.h"
#include "platform/text.h"

namespace vellutab {
namespace {

// Used when ReadBuffer is missing or outside its range.
constexpr int kDefaultReadBuffer = 50;
constexpr int kMaxReadBuffer = 65535;

// Created on first use; every reader and writer of the settings shares this one object.
TProgramConfig& ConfigSlot() {
  static TProgramConfig config;
  return config;
}

// False when either path is missing or cannot be compared, because the error code then rules out a
// match.
bool SameFile(const std::string& a, const std::string& b) {
  std::error_code error;
  return std::filesystem::equivalent(a, b, error) && !error;
}

}  // namespace

int TProgramConfig::ReadBufferRows() const {
  // For example, 0 or 70000 give 50, while 200 stays 200.
  return (ReadBuffer < 1 || ReadBuffer > kMaxReadBuffer) ? kDefaultReadBuffer : ReadBuffer;
}

std::string ConfigFileName() {
  return paths::AppDataDir(paths::kProductName) + "config.ini";
}

void ReadConfig() {
  ReadConfig(ConfigFileName());
}

void ReadConfig(const std::string& file_name) {
  // With no file, the values already held, or the defaults on a first read, stay untouched.
  if (!files::FileExists(file_name)) return;
  // The code page comes first: it decides how the rest of the file reads.
  codepage::SetAnsiCodePage(TMyIniFile(file_name).ReadString("Locale", "AnsiCodePage", ""));
  // The file is opened again only after the code page is set, so the remaining values are read
  // under it.
  const TMyIniFile ini(file_name);
  TProgramConfig& config = ConfigSlot();
  config.DefaultFieldType = ini.ReadString("DBImport", "DefaultFieldType", "");
  config.ReadBuffer = ini.ReadInteger("DBRead", "ReadBuffer", kDefaultReadBuffer);
  // A result of 50 means the entry is either absent or given as 50, and both fall back to
  // "Unload". For example, with no DBRead entry and Unload ReadBuffer=200, the result is 200.
  if (config.ReadBuffer == kDefaultReadBuffer) {
    config.ReadBuffer = ini.ReadInteger("Unload", "ReadBuffer", kDefaultReadBuffer);
  }
  SetCurrentLocale(
      ResolveLocale([&ini](std::string_view key) { return ini.ReadValue("Locale", key); }));
}

const TProgramConfig& ProgramConfig() {
  return ConfigSlot();
}

void SaveDefaultFieldType(const std::string& field_type) {
  // The value in memory changes before the file is touched, so it stays set even when writing the
  // file then raises.
  ConfigSlot().DefaultFieldType = field_type;
  const std::string file_name = ConfigFileName();
  if (!files::FileExists(file_name)) {
    if (const std::string error = files::CreateOrEmptyFile(file_name); !error.empty()) {
      throw Error(error);
    }
  }
  TMyIniFile(file_name).WriteString("DBImport", "DefaultFieldType", field_type);
}

std::string ReadRegString(std::string_view key, std::string_view name) {
  return SettingsStore::User().ReadOrCreate(key, name);
}

void WriteRegString(std::string_view key, std::string_view name, std::string_view value) {
  SettingsStore::User().WriteValue(key, name, value);
}

bool TextToBool(std::string_view text) {
  // For example, "TRUE" and "-1" give true, while "1" and "0" give false.
  return text == "-1" || text::SameText(text, "True");
}

std::string BoolToText(bool value) {
  return value ? "-1" : "0";
}

std::string ProgramVersionText(const std::string& path) {
  if (path.empty()) return {};
  char text[160];
  // Only this program's own executable reports the compiled-in version numbers.
  if (SameFile(path, paths::ExecutablePath())) {
    std::snprintf(text, sizeof text, "v%d.%d.%d build %d", VELLUTAB_VERSION_MAJOR,
                  VELLUTAB_VERSION_MINOR, VELLUTAB_VERSION_RELEASE, VELLUTAB_VERSION_BUILD);
    return text;
  }
  // Version resources of other programs are not read; say why there is no version.
  const int code = files::FileExists(path) ? ENODATA : ENOENT;
  std::snprintf(text, sizeof text, "GetFileVersionInfo failed: (%d) %s", code, std::strerror(code));
  return text;
}

std::string ProgramBitness(const std::string& path) {
  return sysinfo::ExecutableBitness(path);
}

}  // namespace vellutab
