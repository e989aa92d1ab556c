#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "valueparse/date_format_parser.h"

namespace vellutab {

class TTableStruct;

// Tells the field mapping which date format a source column has. The base matcher is disabled.
class TDateFormatMatcher {
 public:
  virtual ~TDateFormatMatcher() = default;

  // The date parser used for detection; none for the base matcher. Not owned by the caller.
  virtual TDateFormatParser* Parser();
  // The column's date format as the user sees it (the parser's column rule with the default).
  virtual std::string DetectColumn(std::size_t column, const SampleRows& sample);
  virtual bool Enabled() const;
  // True when `field` takes a date format.
  virtual bool AppliesTo(const std::string& field) const;

  // The parser's format names; an empty list without a parser.
  std::vector<std::string> FormatNames();
};

// For file destinations: every field may take a date format, found by the raw column rule.
class TFileDateFormatMatcher : public TDateFormatMatcher {
 public:
  // `table` is not owned and must outlive the matcher.
  explicit TFileDateFormatMatcher(TTableStruct& table) : table_(table) {}

  TDateFormatParser* Parser() override;
  // The display name of the last value's format; empty when nothing is detected, for Excel day
  // numbers and for "yyyymm".
  std::string DetectColumn(std::size_t column, const SampleRows& sample) override;
  bool Enabled() const override { return true; }
  bool AppliesTo(const std::string&) const override { return true; }

 private:
  TTableStruct& table_;
};

// For table destinations: fields whose type in the table is a date or time type.
class TTableDateFormatMatcher : public TDateFormatMatcher {
 public:
  // `table` is not owned and must outlive the matcher.
  explicit TTableDateFormatMatcher(TTableStruct& table) : table_(table) {}

  TDateFormatParser* Parser() override;
  bool Enabled() const override { return true; }
  bool AppliesTo(const std::string& field) const override;

 private:
  TTableStruct& table_;
};

// The matcher's format for `field` at `column`: empty when the matcher is disabled, does not
// apply to the field or has no parser.
std::string MatchDateFormat(TDateFormatMatcher& matcher, const std::string& field,
                            std::size_t column, const SampleRows& sample);

}  // namespace vellutab
