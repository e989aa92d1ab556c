/*
 * Decides whether a destination field gets a date format and which one. MatchDateFormat is the
 * entry point. It returns empty unless the matcher is enabled, applies to the field and has a
 * parser, then calls DetectColumn. The base matcher is disabled and has no parser. The file and
 * table matchers both use the table's date parser. The table matcher inherits DetectColumn, which
 * goes through the parser's DetectColumnFormat and so falls back to the default format. The file
 * matcher uses the raw column format instead and filters it.
 */
#include "valueparse/date_format_matcher.h"

#include "platform/text.h"
#include "valueparse/table_struct.h"

namespace vellutab {

TDateFormatParser* TDateFormatMatcher::Parser() {
  return nullptr;
}

std::string TDateFormatMatcher::DetectColumn(std::size_t column, const SampleRows& sample) {
  TDateFormatParser* parser = Parser();
  return parser == nullptr ? std::string() : parser->DetectColumnFormat(sample, column);
}

bool TDateFormatMatcher::Enabled() const {
  return false;
}

bool TDateFormatMatcher::AppliesTo(const std::string&) const {
  return false;
}

std::vector<std::string> TDateFormatMatcher::FormatNames() {
  TDateFormatParser* parser = Parser();
  return parser == nullptr ? std::vector<std::string>() : parser->FormatNames();
}

TDateFormatParser* TFileDateFormatMatcher::Parser() {
  return &table_.DateParser();
}

std::string TFileDateFormatMatcher::DetectColumn(std::size_t column, const SampleRows& sample) {
  TDateFormatParser& parser = table_.DateParser();
  const std::string raw = parser.DetectColumnRawFormat(sample, column);
  // Nothing detected, any name containing "EXCEL", and "yyyymm" all give an empty format rather
  // than the default. Any other raw name is returned in its display form.
  if (text::SameText(raw, TDateFormatParser::kCannotDetectUpper) ||
      text::FindText(raw, "EXCEL") != std::string::npos || raw == "yyyymm") {
    return {};
  }
  return parser.TranslateFormatName(raw);
}

TDateFormatParser* TTableDateFormatMatcher::Parser() {
  return &table_.DateParser();
}

bool TTableDateFormatMatcher::AppliesTo(const std::string& field) const {
  return table_.IsDateTimeField(field);
}

std::string MatchDateFormat(TDateFormatMatcher& matcher, const std::string& field,
                            std::size_t column, const SampleRows& sample) {
  // DetectColumn runs only after all three checks pass, so the base matcher never detects
  // anything.
  if (!matcher.Enabled() || !matcher.AppliesTo(field) || matcher.Parser() == nullptr) return {};
  return matcher.DetectColumn(column, sample);
}

}  // namespace vellutab
