#include "excel/adaptive_excel_reader.h"

#include <cstdio>
#include <cstdlib>

#include "excel/native/native_excel_object.h"
#include "log/log.h"
#include "platform/paths.h"
#include "platform/program_file.h"
#include "platform/settings_store.h"
#include "platform/system_info.h"

namespace vellutab {
namespace {

std::string BuildArchitecture() {
  return sizeof(void*) == 8 ? "x64" : "x86";
}

}  // namespace

TAdaptiveExcelReader::TAdaptiveExcelReader()
    : TExcelReader(nullptr),
      ado_(std::make_unique<TAdoExcelObject>()),
      native_(std::make_unique<TNativeExcelObject>()) {
  SetWorkbook(ado_.get());
}

TAdaptiveExcelReader::~TAdaptiveExcelReader() = default;

TOfficeArchitecture ReadOfficeArchitecture(const std::string& path_value) {
  const std::string key = "Software\\Dunmarra\\" + paths::AppNameFromPath(paths::ExecutablePath());
  const std::string program = ReadRegString(key, path_value);
  return {sysinfo::OsArchitecture(), BuildArchitecture(), ProgramBitness(program),
          ProgramVersionText(program)};
}

bool UseAdoFirst(const TOfficeArchitecture& facts) {
  return !facts.ProgramVersion.empty() &&
         (facts.OsArch == "x86" || facts.AppArch == facts.ProgramArch);
}

void TAdaptiveExcelReader::LoadWorkbook(const std::string& file_name) {
  const TOfficeArchitecture facts = ReadOfficeArchitecture("ExcelPath");
  char line[512];
  std::snprintf(line, sizeof line, "OSArch: %s, AppArch: %s, ExcelArch: %s, ExcelVersion: %s. ",
                facts.OsArch.c_str(), facts.AppArch.c_str(), facts.ProgramArch.c_str(),
                facts.ProgramVersion.c_str());
  TLogger& log = GetLogger();
  log.Debug(line);
  const bool ado_first = UseAdoFirst(facts);
  TExcelObject* first = ado_first ? static_cast<TExcelObject*>(ado_.get()) : native_.get();
  TExcelObject* second = ado_first ? static_cast<TExcelObject*>(native_.get()) : ado_.get();
  SetWorkbook(first);
  log.Debug(ado_first ? "Use AdoExcelObject" : "Use NativeExcelObject");
  try {
    first->Load(file_name);
  } catch (const std::exception& error) {
    log.Debug(error.what());
    log.Debug(ado_first ? "AdoExcelObject failed, try NativeExcelObject."
                        : "NativeExcelObject failed, try AdoExcelObject.");
    if (second == ado_.get() && !TAdoExcelObject::IsAvailable()) {
      SetWorkbook(first);
      throw;
    }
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
  if (accdb) EngineLabel = "Access2007";
  // The engine hint belongs to a 32-bit program only.
  if (!accdb || access.AppArch != "x86") return;
  int major = 0;
  if (access.ProgramVersion.starts_with("v")) major = std::atoi(access.ProgramVersion.c_str() + 1);
  if (access.ProgramArch == "x86" && major >= 12) return;
  Hint =
      "If you can not open Office 2007 and above file (*.accdb, *.xlsx), please download and "
      "install Microsoft Access Database Engine.";
  HintKind = "office_engine";
}

}  // namespace vellutab
