#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "model/data_convert_model.h"

namespace vellutab {

// How sources map to destinations, derived from whether the kinds contain "Set".
enum class TConvertClass : std::uint8_t { OneToOne, NToOne, NToN, Invalid };

// The session type and the kinds of source and destination.
class TConvertTypeOptions : public TDataConvertModel {
 public:
  TConvertTypeOptions() = default;
  TConvertTypeOptions(std::string convert_type, std::string source_type, std::string dest_type,
                      std::string source_store_type = "");
  // The type texts copy like a value; the option-object base does not.
  TConvertTypeOptions(const TConvertTypeOptions& other);
  TConvertTypeOptions& operator=(const TConvertTypeOptions& other);

  // ConvertType := name, SourceType := the text before "To", DestType := the text after the first
  // "To".
  static TConvertTypeOptions FromTypeName(std::string_view name);
  // The convert type a session file states in its first known section, when usable (both kinds
  // set); nothing otherwise, also for a file that does not exist (it reads as empty).
  static std::optional<TConvertTypeOptions> FromSessionFile(const TMyIniFile& ini);

  // A copy whose empty SourceType or DestType is filled from ConvertType.
  TConvertTypeOptions WithKindsFilled() const;

  TConvertClass Classify() const;
  bool IsOneToOne() const { return Classify() == TConvertClass::OneToOne; }
  bool IsNToOne() const { return Classify() == TConvertClass::NToOne; }
  bool IsNToN() const { return Classify() == TConvertClass::NToN; }

  // "ConvertType: %s, SourceType: %s, DestType: %s, SourceStoreType: %s".
  std::string TypeText() const;

  void SaveToFile(TMyIniFile& ini, std::string_view section) override;
  void LoadFromFile(const TMyIniFile& ini, std::string_view section) override;
  bool SameAs(const TDataConvertModel& other) const override;
  std::string_view ClassName() const override { return "TConvertTypeOptions"; }

  std::string ConvertType;
  std::string SourceType;
  std::string DestType;
  std::string SourceStoreType;
};

// The kind a set kind is made of: the text before "Set" ("ExcelSet" gives "Excel").
std::string BaseKind(std::string_view set_kind);

}  // namespace vellutab
