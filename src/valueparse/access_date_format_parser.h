#pragma once

#include "valueparse/date_format_parser.h"

namespace vellutab {

// The date parser for Access databases: shows "hh24" as "hh" and fraction digits as "n",
// rewrites formats that Access cannot read into ISO-like text, and strips time zones, fractions,
// day names and ISO letters.
class TAccessDateFormatParser : public TDateFormatParser {
 public:
  explicit TAccessDateFormatParser(const LocaleSettings& locale = CurrentLocale());

  void InitSpecialFormats() override;
  void ConvertSpecial() override;
  void PostProcess() override;
  std::string TranslateFormatName(std::string_view name) const override;

 private:
  bool fraction_cut_ = false;  // ConvertSpecial already removed the fraction digits
};

}  // namespace vellutab
