/*
 * Converts date texts for the database under a named format, detects the formats of single texts
 * and of sample columns, and parses texts into date and time parts. The constructor calls
 * Initialize, which builds the translated-name map, the special-format list from the virtual
 * InitSpecialFormats, and the list of names shown to the user. ConvertValue resolves its format
 * once per change of format name. It then hands CurrentValue to ConvertSpecial or ConvertExcel and
 * finally to PostProcess, and those virtual hooks are where subclasses rewrite the value. Every
 * parse resolves the name to a table row through RowOf, matches that row's pattern and reads the
 * groups by the row's piece kinds.
 */
#include "valueparse/date_format_parser.h"

#include <charconv>

#include "platform/error.h"
#include "platform/number_text.h"
#include "platform/text.h"
#include "valueparse/date_format_table.h"
#include "valueparse/date_pieces.h"
#include "valueparse/day_month_order.h"
#include "valueparse/value_utils.h"

namespace vellutab {

namespace {

// Row of a table name, ignoring letter case.
int TableRowOf(std::string_view name) {
  // The map is built once, on first use. If two rows share a name, emplace keeps the first row.
  static const CaseInsensitiveMap<int> rows = [] {
    CaseInsensitiveMap<int> map;
    const auto all = DateFormatRows();
    for (std::size_t i = 0; i < all.size(); ++i) {
      map.emplace(std::string(all[i].name), static_cast<int>(i));
    }
    return map;
  }();
  const auto it = rows.find(name);
  return it == rows.end() ? -1 : it->second;
}

std::optional<int> ToInt(std::string_view digits) {
  digits = text::Trim(digits);
  int value = 0;
  // The whole trimmed text must be the number, so "12a", an empty text and values out of int range
  // all give nothing.
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (ec != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return value;
}

}  // namespace

TDateFormatParser::TDateFormatParser(const LocaleSettings& locale)
    : locale_(locale), translator_(locale) {
  // Inside this constructor the virtual calls in Initialize resolve to the base versions. That is
  // why a subclass has to call Initialize again.
  Initialize();
}

void TDateFormatParser::Initialize() {
  display_rows_.clear();
  // -2 empties RowOf's one-entry cache, because the translated names may have changed.
  row_of_row_ = -2;
  const auto rows = DateFormatRows();
  for (std::size_t i = 0; i < rows.size(); ++i) {
    // The keys are translated names compared without regard to case. If two rows translate alike,
    // emplace keeps the earlier row.
    display_rows_.emplace(TranslateFormatName(rows[i].name), static_cast<int>(i));
  }
  special_formats_.clear();
  InitSpecialFormats();
  format_names_.clear();
  format_names_.emplace_back("Auto Detect");
  for (const DateFormatRow& row : rows)
    format_names_.push_back(TranslateFormatName(row.name));
  // These fields are reset because the special list and the translations just rebuilt may resolve
  // the same format name differently.
  last_format_.clear();
  last_format_known_ = false;
  last_special_index_ = -1;
  last_excel_ = false;
  last_raw_format_.clear();
}

void TDateFormatParser::InitSpecialFormats() {}
void TDateFormatParser::ConvertSpecial() {}
void TDateFormatParser::PostProcess() {}

std::string TDateFormatParser::TranslateFormatName(std::string_view name) const {
  return std::string(name);
}

std::string TDateFormatParser::DetectFormatName(std::string_view text) {
  const std::string format = DetectFormat(text);
  // The detector's "Cannot Detect" is compared to the upper-case constant, so no match yields the
  // translated default.
  if (text::SameText(format, kCannotDetectUpper)) return DefaultFormat();
  return TranslateFormatName(format);
}

std::string TDateFormatParser::SqlFormatText(std::string_view format_name, TFieldType) const {
  return std::string(format_name);
}

std::string TDateFormatParser::DefaultFormat() const {
  return TranslateFormatName(kDefaultRawFormat);
}

std::string TDateFormatParser::DetectFormat(std::string_view text) {
  // The month-name and AM/PM caches are keyed by format, so they are emptied for each new
  // detection.
  month_formats_.clear();
  am_pm_formats_.clear();
  return std::string(detector_.Detect(text));
}

namespace {

// The text of `column` in `row`, empty when the row is shorter.
std::string_view CellOf(const std::vector<std::string>& row, std::size_t column) {
  return column < row.size() ? std::string_view(row[column]) : std::string_view();
}

}  // namespace

std::string TDateFormatParser::DetectColumnRawFormat(const SampleRows& sample, std::size_t column) {
  std::string result(kCannotDetectUpper);
  // Only the first row's width is checked. Shorter rows later on give empty cells through CellOf
  // and are skipped.
  if (sample.empty() || column >= sample.front().size()) return result;
  for (const auto& row : sample) {
    const std::string_view value = CellOf(row, column);
    // Each non-empty text overwrites the result, so the last one decides. For example,
    // "2020-01-02" followed by empty cells gives the format of "2020-01-02".
    if (!value.empty()) result = DetectFormat(value);
  }
  return InColumnOrder(result, sample, column);
}

std::string TDateFormatParser::InColumnOrder(const std::string& format, const SampleRows& sample,
                                             std::size_t column) const {
  // The table reads "03/04/2020" month first because that row comes first; what the column's
  // other values show, else the regional settings, decide instead.
  const DayMonthRow* row = DayMonthRowOf(RowOf(format));
  // The name is returned unchanged when it has no row in the day-month table, or when that row has
  // no twin.
  if (row == nullptr || row->twin < 0) return format;
  std::vector<std::string_view> texts;
  texts.reserve(sample.size());
  for (const auto& sample_row : sample)
    texts.push_back(CellOf(sample_row, column));
  DayMonthOrder order = OrderShownBy(*row, texts);
  // The regional order is used only when the column's texts do not settle it. If both are unknown,
  // or they agree with the row, the name stays.
  if (order == DayMonthOrder::kUnknown) order = LocaleDayMonthOrder(locale_);
  if (order == DayMonthOrder::kUnknown || order == row->order) return format;
  return std::string(DateFormatRows()[static_cast<std::size_t>(row->twin)].name);
}

std::string TDateFormatParser::DetectColumnFormat(const SampleRows& sample, std::size_t column) {
  const std::string default_format = DefaultFormat();
  std::string result = default_format;
  if (sample.empty() || column >= sample.front().size()) return result;
  for (const auto& row : sample) {
    const std::string_view value = CellOf(row, column);
    // Empty and "N/A" texts are skipped, and the last remaining text decides.
    if (!value.empty() && !text::SameText(value, "N/A")) result = DetectFormat(value);
  }
  if (text::SameText(result, kCannotDetectUpper)) result = default_format;
  // The default is already translated, and the detected name is raw, so the name is put in column
  // order and translated only when it differs from the default.
  if (result != default_format) result = TranslateFormatName(InColumnOrder(result, sample, column));
  return result;
}

int TDateFormatParser::RowOf(std::string_view format) const {
  // A column asks for the same format for each value, so one cached name and row spare both
  // lookups.
  if (row_of_row_ != -2 && format == row_of_name_) return row_of_row_;
  const auto it = display_rows_.find(format);
  row_of_name_.assign(format);
  // Translated names are tried first, then table names without regard to case through TableRowOf.
  row_of_row_ = it != display_rows_.end() ? it->second : TableRowOf(format);
  return row_of_row_;
}

int TDateFormatParser::SpecialIndexOf(std::string_view format) const {
  for (std::size_t i = 0; i < special_formats_.size(); ++i) {
    if (text::SameText(special_formats_[i], format)) return static_cast<int>(i);
  }
  return -1;
}

std::string TDateFormatParser::RawFormatName(std::string_view format) const {
  const int row = RowOf(format);
  if (row < 0) return std::string(format);
  return std::string(DateFormatRows()[static_cast<std::size_t>(row)].name);
}

std::string IsoDateTimeText(const DateFields& fields) {
  // The invariant locale makes the text independent of the regional settings.
  static const LocaleSettings& iso = InvariantLocale();
  if (fields.has_date && fields.has_time) return DateTimeText(fields.parts, iso);
  if (fields.has_time) return TimeText(fields.parts, iso);
  // The date-only case and the case with neither part both give the date text; with neither, the
  // parts keep their defaults.
  return DateText(fields.parts);
}

namespace {

bool IsExcelFormat(std::string_view format) {
  return text::SameText(format, "Excel DateTime") || text::SameText(format, "Excel Date") ||
         text::SameText(format, "Excel Time");
}

}  // namespace

const std::string& TDateFormatParser::ConvertValue(std::string_view text, std::string_view format) {
  current_value_.assign(text);
  // An empty text is returned at once and skips PostProcess.
  if (text.empty()) return current_value_;
  bool excel = false;
  // Each text is detected on its own here, and the last-format cache is left untouched.
  if (text::SameText(format, "detect per record")) {
    current_format_.assign(detector_.Detect(text));
    current_special_index_ = SpecialIndexOf(current_format_);
    excel = IsExcelFormat(current_format_);
  } else {
    // The flag is needed because the first format asked for may be empty, and an empty name equals
    // the cleared last_format_.
    if (format != last_format_ || !last_format_known_) {
      last_format_.assign(format);
      last_format_known_ = true;
      last_raw_format_ = RawFormatName(format);
      last_special_index_ = SpecialIndexOf(last_raw_format_);
      last_excel_ = IsExcelFormat(last_raw_format_);
    }
    current_format_.assign(last_raw_format_);
    current_special_index_ = last_special_index_;
    excel = last_excel_;
  }
  // A special format takes precedence over the Excel rewrite.
  if (current_special_index_ >= 0) {
    ConvertSpecial();
  } else if (excel) {
    ConvertExcel();
  }
  PostProcess();
  return current_value_;
}

void TDateFormatParser::ConvertExcel() {
  // A text that is no number would otherwise become a made-up date; the Excel forms are written
  // with "." whatever the regional settings say, so that is tried when the locale reading fails.
  std::optional<double> number = StrToFloat(current_value_, locale_);
  if (!number) number = StrToFloat(current_value_, InvariantLocale());
  if (!number) throw Error("'" + current_value_ + "' is not a valid date and time");
  const std::optional<DateTimeParts> parts = SerialToDateTime(*number);
  // A number that reads but has no date gives its own error, with the number written in the
  // locale's form.
  if (!parts) throw Error("'" + FloatToStr(*number, locale_) + "' is not a valid date and time");
  // Below 1 the value holds only a time of day, so only the time is written.
  if (*number < 1) {
    current_value_ = TimeText(*parts, locale_);
    return;
  }
  // A fraction part (by either separator) carries a time of day worth keeping.
  const bool has_fraction = current_value_.find('.') != std::string::npos ||
                            (!locale_.DecimalSeparator.empty() &&
                             current_value_.find(locale_.DecimalSeparator) != std::string::npos);
  // For example, "44000" gives a date only, while "44000.25" or "44000,25" under a comma locale
  // gives a date and a time.
  current_value_ = has_fraction ? DateTimeText(*parts, locale_) : DateText(*parts);
}

bool TDateFormatParser::UsesMonthNames(std::string_view value) {
  // Once a value of the current format has shown month names, later values skip the translator
  // check.
  if (month_formats_.contains(current_format_)) return true;
  if (!translator_.HasMonthName(value)) return false;
  month_formats_.insert(current_format_);
  return true;
}

bool TDateFormatParser::UsesAmPmWords(std::string_view value) {
  if (am_pm_formats_.contains(current_format_)) return true;
  if (!translator_.HasAmPmWord(value)) return false;
  am_pm_formats_.insert(current_format_);
  return true;
}

namespace {

// Reads the groups of a successful match into `fields`; false when a month word names no month.
bool ReadGroups(const TRegexMatch& match, const std::vector<PieceKind>& pieces,
                const TDateLocaleTranslator& translator, DateFields& fields) {
  bool month_ok = true;
  bool hour_seen = false;
  bool minute_seen = false;
  DateTimeParts& p = fields.parts;
  for (std::size_t k = 0; k < pieces.size(); ++k) {
    const int group = static_cast<int>(k) + 1;
    // Group k+1 belongs to piece k. A match with fewer groups ends the loop, and a group that did
    // not take part is skipped.
    if (group >= match.Count()) break;
    if (!match.Has(group)) continue;
    const std::string_view value = text::Trim(match.Group(group));
    const std::optional<int> number = ToInt(value);
    switch (pieces[k]) {
      case PieceKind::kYear4:
      case PieceKind::kYear2:
        // By the digits written: a format that fixes the day-month order takes either width.
        if (number) p.year = value.size() == 2 ? 2000 + *number : *number;
        fields.has_date = true;
        break;
      case PieceKind::kMonthDigits:
        if (number) p.month = *number;
        fields.has_date = true;
        break;
      case PieceKind::kMonthWord:
        // The translator turns the word into digit text. If that text does not read as a number,
        // the fields are dropped later, but the loop still goes on.
        if (const std::optional<int> month = ToInt(translator.MonthNumber(value))) {
          p.month = *month;
        } else {
          month_ok = false;
        }
        fields.has_date = true;
        break;
      case PieceKind::kDay:
        if (number) p.day = *number;
        fields.has_date = true;
        break;
      case PieceKind::kHour:
        // A second hour group belongs to a time-zone offset.
        if (!hour_seen && number) p.hour = *number;
        hour_seen = true;
        fields.has_time = true;
        break;
      case PieceKind::kMinute:
        // As with hours, a second minute group belongs to the offset.
        if (!minute_seen && number) p.minute = *number;
        minute_seen = true;
        break;
      case PieceKind::kSecond:
        if (number) p.second = *number;
        break;
      case PieceKind::kFraction:
        // Only the first three digits are kept, so "123456" gives 123.
        if (const std::optional<int> ms = ToInt(value.substr(0, 3))) p.millisecond = *ms;
        break;
      case PieceKind::kHundredths:
        // Hundredths are scaled, so "45" gives 450 milliseconds.
        if (number) p.millisecond = *number * 10;
        break;
      case PieceKind::kOther:
        break;
    }
  }
  return month_ok;
}

}  // namespace

std::optional<DateFields> TDateFormatParser::MatchDateFields(std::string_view text,
                                                             std::string_view format) const {
  const int row = RowOf(format);
  if (row < 0) return std::nullopt;
  TRegexMatch match;
  if (!DateFormatPattern(static_cast<std::size_t>(row)).Search(text, match)) {
    // "3/4/20" under "dd/mm/yyyy" is the 3rd of April, never read in another order later on.
    const DayMonthRow* loose = DayMonthRowOf(row);
    if (loose == nullptr || !loose->loose->Search(text, match)) return std::nullopt;
  }
  DateFields fields;
  if (!ReadGroups(match, RowPieces(static_cast<std::size_t>(row)), translator_, fields))
    return std::nullopt;
  // Any "PM" in the text moves hours below 12 up by 12, so "3:00 PM" gives 15 while "12:00 PM"
  // stays 12.
  if (text::FindText(text, "PM") != std::string_view::npos && fields.parts.hour < 12) {
    fields.parts.hour += 12;
  }
  return fields;
}

DateTimeParts TDateFormatParser::ParseDateTime(std::string_view text,
                                               std::string_view format) const {
  const int row = RowOf(format);
  if (row < 0) return DateTimeParts{};
  TRegexMatch match;
  // Unlike MatchDateFields, there is no loose retry here, and a month word that names no month is
  // ignored rather than rejected.
  if (!DateFormatPattern(static_cast<std::size_t>(row)).Search(text, match)) {
    return DateTimeParts{};
  }
  DateFields fields;
  ReadGroups(match, RowPieces(static_cast<std::size_t>(row)), translator_, fields);
  if (text::FindText(text, "PM") != std::string_view::npos && fields.parts.hour < 12) {
    fields.parts.hour += 12;
  }
  return EncodeDateTime(fields.parts);
}

DateTimeParts TDateFormatParser::ParseDateTimeStrict(std::string_view text,
                                                     std::string_view format) const {
  const std::optional<DateFields> fields = MatchDateFields(text, format);
  // Validity is checked before encoding, so a wrong date gets this error, which names the text and
  // format, rather than the encoder's own error.
  if (!fields || !IsValidDateTime(fields->parts)) {
    throw Error("'" + std::string(text) + "' does not fit the date format " + std::string(format));
  }
  return EncodeDateTime(fields->parts);
}

}  // namespace vellutab
