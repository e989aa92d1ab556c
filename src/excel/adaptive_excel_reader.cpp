/*
 * Chooses, per workbook, which of two owned workbook objects loads it, a values object or a native
 * object, and falls back to the other when the first throws. The order comes from architecture
 * facts and a config flag. The facts combine the OS and build bitness with the bitness and version
 * text of a program path, taken either from the running executable or from a path in the settings
 * store. Until a load chooses, the base reader points at the values object, so base methods work
 * before the first load. The same facts also feed a hint for Access errors that name an .accdb
 * file.
 */
#include "excel/adaptive_excel_reader.h"

#include <cstdio>
#include <cstdlib>

#include "excel/native/native_excel_object.h"
#include "excel/native/values_excel_object.h"
#include "log/log.h"
#include "platform/paths.h"
#include "platform/program_config.h"
#include "platform/program_file.h"
#include "platform/settings_store.h"
#include "platform/system_info.h"

namespace vellutab {
namespace {

// The build is judged by pointer size: 8-byte pointers mean "x64", and any other size is reported
// as "x86".
std::string BuildArchitecture() {
  return sizeof(void*) == 8 ? "x64" : "x86";
}

}  // namespace

TAdaptiveExcelReader::TAdaptiveExcelReader()
    : TExcelReader(nullptr),
      values_(std::make_unique<TValuesExcelObject>()),
      native_(std::make_unique<TNativeExcelObject>()) {
  // The base was given no workbook, so this points it at the owned values object. The base never
  // owns either object.
  SetWorkbook(values_.get());
}

TAdaptiveExcelReader::~TAdaptiveExcelReader() = default;

namespace {

TOfficeArchitecture FactsOf(const std::string& program) {
  return {sysinfo::OsArchitecture(), BuildArchitecture(), ProgramBitness(program),
          ProgramVersionText(program)};
}

}  // namespace

TOfficeArchitecture ReadOfficeArchitecture(const std::string& path_value) {
  // The settings key is built from the executable's application name. The path recorded under
  // `path_value` names the program whose bitness and version are read.
  const std::string key = "Software\\Dunmarra\\" + paths::AppNameFromPath(paths::ExecutablePath());
  return FactsOf(ReadRegString(key, path_value));
}

TOfficeArchitecture ReadExcelArchitecture() {
  return FactsOf(paths::ExecutablePath());
}

// Example: OsArch "x64", AppArch "x64" and ProgramArch "x86" with a version give false; the same
// facts with OsArch "x86" give true. An empty version always gives false.
bool UseAdoFirst(const TOfficeArchitecture& facts) {
  return !facts.ProgramVersion.empty() &&
         (facts.OsArch == "x86" || facts.AppArch == facts.ProgramArch);
}

void TAdaptiveExcelReader::LoadWorkbook(const std::string& file_name) {
  const TOfficeArchitecture facts = ReadExcelArchitecture();
  char line[512];
  std::snprintf(line, sizeof line, "OSArch: %s, AppArch: %s, ExcelArch: %s, ExcelVersion: %s. ",
                facts.OsArch.c_str(), facts.AppArch.c_str(), facts.ProgramArch.c_str(),
                facts.ProgramVersion.c_str());
  TLogger& log = GetLogger();
  log.Debug(line);
  // The config flag can force the native object first even when the facts favour the values
  // object.
  const bool values_first = UseAdoFirst(facts) && !ProgramConfig().NativeReaderFirst;
  TExcelObject* first = values_first ? static_cast<TExcelObject*>(values_.get()) : native_.get();
  TExcelObject* second = values_first ? static_cast<TExcelObject*>(native_.get()) : values_.get();
  SetWorkbook(first);
  log.Debug(values_first ? "Use AdoExcelObject" : "Use NativeExcelObject");
  // Only the first object's failure is caught. If the second also throws, that error leaves the
  // method and the reader stays pointed at the second object.
  try {
    first->Load(file_name);
  } catch (const std::exception& error) {
    log.Debug(error.what());
    log.Debug(values_first ? "AdoExcelObject failed, try NativeExcelObject."
                           : "NativeExcelObject failed, try AdoExcelObject.");
    SetWorkbook(second);
    second->Load(file_name);
  }
}

void TOfficeVersionSolution::Analyze(const std::string& message,
                                     const TOfficeArchitecture& access) {
  Message = message;
  Hint.clear();
  HintKind.clear();
  const bool accdb = message.find(".accdb") != std::string::npos;
  if (!accdb && message.find(".mdb") == std::string::npos &&
      message.find("Cannot create ODBC alias") == std::string::npos) {
    return;
  }
  // The engine label is set for any .accdb message, before the hint checks below.
  if (accdb) EngineLabel = "Access2007";
  // The engine hint belongs to a 32-bit program only.
  if (!accdb || access.AppArch != "x86") return;
  int major = 0;
  // Example: "v16.0" gives major 16. Text not starting with "v" leaves 0, which always leads to
  // the hint.
  if (access.ProgramVersion.starts_with("v")) major = std::atoi(access.ProgramVersion.c_str() + 1);
  if (access.ProgramArch == "x86" && major >= 12) return;
  Hint =
      "If you can not open Office 2007 and above file (*.accdb, *.xlsx), please download and "
      "install Microsoft Access Database Engine.";
  HintKind = "office_engine";
}

}  // namespace vellutab
