/*
 * Keeps a table's per-column settings as name=value lists. Names match in any letter case, and the
 * first matching entry is the one read or replaced. The flag accessors store booleans through
 * BoolToText and read them back through TextToBool, so a name without an entry reads as false.
 */
#include "database/table_info.h"

#include <algorithm>

#include "platform/settings_store.h"
#include "platform/text.h"

namespace vellutab {

std::string TNameValueList::Value(const std::string& name) const {
  const auto it = std::find_if(entries_.begin(), entries_.end(), [&](const auto& entry) {
    return text::SameText(entry.first, name);
  });
  return it == entries_.end() ? std::string() : it->second;
}

void TNameValueList::SetValue(const std::string& name, const std::string& value) {
  const auto it = std::find_if(entries_.begin(), entries_.end(), [&](const auto& entry) {
    return text::SameText(entry.first, name);
  });
  if (it != entries_.end()) {
    it->second = value;
  } else {
    // A new name is appended, so Entries keeps the order in which names were first set.
    entries_.emplace_back(name, value);
  }
}

bool TNameValueList::Contains(const std::string& name) const {
  return std::any_of(entries_.begin(), entries_.end(),
                     [&](const auto& entry) { return text::SameText(entry.first, name); });
}

bool TTableInfo::IsNotNull(const std::string& field) const {
  // An empty value (no entry) reads as false through TextToBool.
  return TextToBool(NotNulls.Value(field));
}
bool TTableInfo::IsPrimaryKey(const std::string& field) const {
  return TextToBool(PrimaryKeys.Value(field));
}
bool TTableInfo::IsAutoIncrement(const std::string& field) const {
  return TextToBool(AutoIncrements.Value(field));
}
void TTableInfo::SetNotNull(const std::string& field, bool value) {
  NotNulls.SetValue(field, BoolToText(value));
}
void TTableInfo::SetPrimaryKey(const std::string& field, bool value) {
  PrimaryKeys.SetValue(field, BoolToText(value));
}
void TTableInfo::SetAutoIncrement(const std::string& field, bool value) {
  AutoIncrements.SetValue(field, BoolToText(value));
}

}  // namespace vellutab
