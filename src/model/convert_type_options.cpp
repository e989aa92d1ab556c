/*
 * Describes a session's convert type as four texts and derives its shape from them. Kinds are
 * split from a type name around "To", and a kind counts as a set when its text contains "Set".
 * Classify turns the pair of kinds into one of four classes, which the session factory uses to
 * pick the set and item-map objects. FromSessionFile finds the type by scanning the file text for
 * a known section header and loading that section.
 */
#include "model/convert_type_options.h"

#include "platform/ini_file.h"
#include "platform/text.h"

namespace vellutab {
namespace {

bool HasSet(std::string_view kind) {
  // This is a case-sensitive substring search, so "ExcelSet" counts as a set but "Excelset" does
  // not.
  return kind.find("Set") != std::string_view::npos;
}

std::string Before(std::string_view text, std::string_view mark) {
  // Before("ExcelToTable", "To") gives "Excel"; with no mark, the whole text is returned.
  const auto pos = text.find(mark);
  return std::string(pos == std::string_view::npos ? text : text.substr(0, pos));
}

std::string After(std::string_view text, std::string_view mark) {
  // After("ExcelSetToTable", "To") gives "Table"; with no mark, the result is empty, not the whole
  // text.
  const auto pos = text.find(mark);
  return pos == std::string_view::npos ? std::string()
                                       : std::string(text.substr(pos + mark.size()));
}

}  // namespace

TConvertTypeOptions::TConvertTypeOptions(std::string convert_type, std::string source_type,
                                         std::string dest_type, std::string source_store_type)
    : ConvertType(std::move(convert_type)),
      SourceType(std::move(source_type)),
      DestType(std::move(dest_type)),
      SourceStoreType(std::move(source_store_type)) {}

// Delegating to the value constructor leaves the base default-constructed instead of copying it.
TConvertTypeOptions::TConvertTypeOptions(const TConvertTypeOptions& other)
    : TConvertTypeOptions(other.ConvertType, other.SourceType, other.DestType,
                          other.SourceStoreType) {}

TConvertTypeOptions& TConvertTypeOptions::operator=(const TConvertTypeOptions& other) {
  ConvertType = other.ConvertType;
  SourceType = other.SourceType;
  DestType = other.DestType;
  SourceStoreType = other.SourceStoreType;
  return *this;
}

TConvertTypeOptions TConvertTypeOptions::FromTypeName(std::string_view name) {
  // SourceStoreType stays empty through the default argument.
  return TConvertTypeOptions(std::string(name), Before(name, "To"), After(name, "To"));
}

std::optional<TConvertTypeOptions> TConvertTypeOptions::FromSessionFile(const TMyIniFile& ini) {
  // Lowercasing makes the marker search case-insensitive, but it searches the whole file text, so
  // a marker appearing inside a value also matches.
  const std::string lowered = text::LowerCase(ini.Text());
  static constexpr std::pair<std::string_view, std::string_view> kSections[] = {
      {"[load]", "Load"},
      {"[unload]", "Unload"},
      {"[import]", "Import"},
      {"[export]", "Export"},
      {"[convert]", "Convert"}};
  // Table order decides: a file containing both "[load]" and "[convert]" is read from the "Load"
  // section.
  for (const auto& [marker, section] : kSections) {
    if (lowered.find(marker) == std::string::npos) continue;
    TConvertTypeOptions options;
    options.LoadFromFile(ini, section);
    // Only the first matching section is tried; if it lacks a kind, the result is empty even when
    // a later section would have been complete.
    if (options.SourceType.empty() || options.DestType.empty()) return std::nullopt;
    return options;
  }
  return std::nullopt;
}

TConvertTypeOptions TConvertTypeOptions::WithKindsFilled() const {
  TConvertTypeOptions copy(*this);
  // Only empty kinds are filled: ConvertType "ExcelSetToTable" with both kinds empty gives
  // "ExcelSet" and "Table".
  if (copy.SourceType.empty()) copy.SourceType = Before(ConvertType, "To");
  if (copy.DestType.empty()) copy.DestType = After(ConvertType, "To");
  return copy;
}

TConvertClass TConvertTypeOptions::Classify() const {
  const bool source_set = HasSet(SourceType);
  const bool dest_set = HasSet(DestType);
  // For example, "ExcelSet" to "Table" is NToOne, while "Excel" to "TableSet" falls through to
  // Invalid.
  if (!source_set && !dest_set) return TConvertClass::OneToOne;
  if (source_set && !dest_set) return TConvertClass::NToOne;
  if (source_set && dest_set) return TConvertClass::NToN;
  return TConvertClass::Invalid;
}

std::string TConvertTypeOptions::TypeText() const {
  // The factory puts this text into its convert-type error messages.
  return "ConvertType: " + ConvertType + ", SourceType: " + SourceType + ", DestType: " + DestType +
         ", SourceStoreType: " + SourceStoreType;
}

void TConvertTypeOptions::SaveToFile(TMyIniFile& ini, std::string_view section) {
  ini.WriteString(section, "ConvertType", ConvertType);
  ini.WriteString(section, "SourceType", SourceType);
  ini.WriteString(section, "DestType", DestType);
  ini.WriteString(section, "SourceStoreType", SourceStoreType);
}

void TConvertTypeOptions::LoadFromFile(const TMyIniFile& ini, std::string_view section) {
  // A missing key reads as empty, so LoadFromFile overwrites every field even when the section is
  // absent.
  ConvertType = ini.ReadString(section, "ConvertType", "");
  SourceType = ini.ReadString(section, "SourceType", "");
  DestType = ini.ReadString(section, "DestType", "");
  SourceStoreType = ini.ReadString(section, "SourceStoreType", "");
}

bool TConvertTypeOptions::SameAs(const TDataConvertModel& other) const {
  const auto* o = SameClass(*this, other);
  return o != nullptr && ConvertType == o->ConvertType && SourceType == o->SourceType &&
         DestType == o->DestType && SourceStoreType == o->SourceStoreType;
}

std::string BaseKind(std::string_view set_kind) {
  // Text without "Set" is returned whole.
  return Before(set_kind, "Set");
}

}  // namespace vellutab
