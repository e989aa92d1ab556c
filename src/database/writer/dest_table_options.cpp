/*
 * Reads and writes the destination schema and table options in one INI section, and compares two
 * option objects of the same class. The load type is stored as its position in kLoadTypes, so that
 * array's order is the number format in saved files: moving or inserting an entry would change
 * what existing files mean.
 */
#include "database/writer/dest_table_options.h"

#include <array>

#include "platform/ini_file.h"
#include "platform/text.h"

namespace vellutab {
namespace {

constexpr std::array<std::string_view, 4> kLoadTypes = {"Append", "Replace", "Update", "Upsert"};

}  // namespace

void TDestSchemaOptions::SaveToFile(TMyIniFile& ini, std::string_view section) {
  ini.WriteString(section, "DestSchema", Schema);
}

void TDestSchemaOptions::LoadFromFile(const TMyIniFile& ini, std::string_view section) {
  // When "DestSchema" is empty, the older "Schema" key is read instead.
  Schema = ini.ReadString(section, "DestSchema", "");
  if (Schema.empty()) Schema = ini.ReadString(section, "Schema", "");
}

bool TDestSchemaOptions::SameAs(const TDataConvertModel& other) const {
  // SameClass yields null for an object of another class, and that compares as different.
  const auto* o = SameClass(*this, other);
  return o != nullptr && Schema == o->Schema;
}

bool TDestTableOptions::NeedsUpdateKey() const {
  return text::SameText(LoadType, "Update") || text::SameText(LoadType, "Upsert");
}

void TDestTableOptions::SaveToFile(TMyIniFile& ini, std::string_view section) {
  ini.WriteString(section, "DestTable", DestTable);
  // An unknown text such as "Merge" is also saved as 1; a match ignores case, so "update" gives i
  // = 2.
  int number = 1;  // an empty load type is saved as Replace
  for (std::size_t i = 0; i < kLoadTypes.size(); ++i) {
    if (text::SameText(LoadType, kLoadTypes[i])) number = static_cast<int>(i);
  }
  ini.WriteInteger(section, "LoadType", number);
  if (NeedsUpdateKey()) ini.WriteString(section, "UpdateKey", UpdateKey);
  ini.WriteString(section, "SaveToSqlFile", SaveToSqlFile);
  ini.WriteString(section, "SqlToSqlEncoding", SqlToSqlEncoding);
}

void TDestTableOptions::LoadFromFile(const TMyIniFile& ini, std::string_view section) {
  DestTable = ini.ReadString(section, "DestTable", "");
  if (DestTable.empty()) DestTable = ini.ReadString(section, "Table", "");
  const int number = ini.ReadInteger(section, "LoadType", 0);
  // Any number outside 0 to 3 leaves LoadType as it was, which is "Append" on a new object.
  if (number >= 0 && number < static_cast<int>(kLoadTypes.size())) {
    LoadType = std::string(kLoadTypes[static_cast<std::size_t>(number)]);
  }
  UpdateKey = ini.ReadString(section, "UpdateKey", "");
  SaveToSqlFile = ini.ReadString(section, "SaveToSqlFile", "");
  SqlToSqlEncoding = ini.ReadString(section, "SqlToSqlEncoding", "");
}

bool TDestTableOptions::SameAs(const TDataConvertModel& other) const {
  const auto* o = SameClass(*this, other);
  // These are exact string comparisons, so "upsert" and "Upsert" differ here even though saving
  // treats them alike.
  return o != nullptr && DestTable == o->DestTable && LoadType == o->LoadType &&
         UpdateKey == o->UpdateKey && SaveToSqlFile == o->SaveToSqlFile &&
         SqlToSqlEncoding == o->SqlToSqlEncoding;
}

}  // namespace vellutab
