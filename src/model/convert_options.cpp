/*
 * Holds two small option objects of a conversion session: which rows of each item are read, and
 * the error limit with the log file. Each writes its fields as keys into one INI section, reads
 * them back with defaults, and compares itself field by field with another object of the same
 * class, found through SameClass.
 */
#include "model/convert_options.h"

#include "platform/ini_file.h"
#include "platform/text.h"

namespace vellutab {

bool TConvertRowsSelectOptions::RestrictsRows() const {
  // Any other text, including "All" or an empty value, returns false.
  return text::SameText(LoadRowsType, "Part");
}

void TConvertRowsSelectOptions::SaveToFile(TMyIniFile& ini, std::string_view section) {
  ini.WriteString(section, "LoadRowsType", LoadRowsType);
  ini.WriteInteger(section, "LoadRows", LoadRows);
  ini.WriteInteger(section, "SkipRows", SkipRows);
}

void TConvertRowsSelectOptions::LoadFromFile(const TMyIniFile& ini, std::string_view section) {
  // These three keep the ordinary reader's limit.
  LoadRowsType = ini.ReadShortString(section, "LoadRowsType", "");
  // Text that does not parse as an integer becomes 0 here rather than raising, because the empty
  // optional from ParseIniInteger falls to value_or(0).
  LoadRows = ParseIniInteger(ini.ReadShortString(section, "LoadRows", "0")).value_or(0);
  SkipRows = ParseIniInteger(ini.ReadShortString(section, "SkipRows", "0")).value_or(0);
}

bool TConvertRowsSelectOptions::SameAs(const TDataConvertModel& other) const {
  // SameClass returns nullptr for an object of another class, so the comparison is false before
  // any field is read.
  const auto* o = SameClass(*this, other);
  return o != nullptr && LoadRowsType == o->LoadRowsType && LoadRows == o->LoadRows &&
         SkipRows == o->SkipRows;
}

void TConvertMiscOptions::SaveToFile(TMyIniFile& ini, std::string_view section) {
  ini.WriteInteger(section, "ErrorsToAllow", ErrorsToAllow);
  ini.WriteString(section, "LogFile", LogFile);
}

void TConvertMiscOptions::LoadFromFile(const TMyIniFile& ini, std::string_view section) {
  ErrorsToAllow = ini.ReadInteger(section, "ErrorsToAllow", 50);
  LogFile = ini.ReadString(section, "LogFile", "");
}

bool TConvertMiscOptions::SameAs(const TDataConvertModel& other) const {
  const auto* o = SameClass(*this, other);
  return o != nullptr && LogFile == o->LogFile && ErrorsToAllow == o->ErrorsToAllow;
}

}  // namespace vellutab
