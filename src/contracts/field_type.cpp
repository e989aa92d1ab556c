/*
 * Gives the printable name of a TFieldType by indexing a table with the enum's numeric value.
 */
#include "contracts/field_type.h"

#include <array>

namespace vellutab {

std::string_view FieldTypeName(TFieldType type) {
  // The lookup is by position, so entry i must name the enumerator whose value is i.
  static constexpr std::array<std::string_view, 52> kNames = {
      "ftUnknown",      "ftString",      "ftSmallint", "ftInteger",       "ftWord",
      "ftBoolean",      "ftFloat",       "ftCurrency", "ftBCD",           "ftDate",
      "ftTime",         "ftDateTime",    "ftBytes",    "ftVarBytes",      "ftAutoInc",
      "ftBlob",         "ftMemo",        "ftGraphic",  "ftFmtMemo",       "ftParadoxOle",
      "ftDBaseOle",     "ftTypedBinary", "ftCursor",   "ftFixedChar",     "ftWideString",
      "ftLargeint",     "ftADT",         "ftArray",    "ftReference",     "ftDataSet",
      "ftOraBlob",      "ftOraClob",     "ftVariant",  "ftInterface",     "ftIDispatch",
      "ftGuid",         "ftTimeStamp",   "ftFMTBcd",   "ftFixedWideChar", "ftWideMemo",
      "ftOraTimeStamp", "ftOraInterval", "ftLongWord", "ftShortint",      "ftByte",
      "ftExtended",     "ftConnection",  "ftParams",   "ftStream",        "ftTimeStampOffset",
      "ftObject",       "ftSingle",
  };
  const auto index = static_cast<std::size_t>(type);
  // A value past the table, for example 52, reads as "ftUnknown" instead of indexing out of
  // bounds.
  return index < kNames.size() ? kNames[index] : kNames[0];
}

}  // namespace vellutab
