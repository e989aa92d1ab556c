#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "contracts/field_type.h"
#include "platform/locale_settings.h"
#include "valueparse/date_format_detector.h"
#include "valueparse/date_locale_translator.h"
#include "valueparse/date_time_parts.h"
#include "valueparse/name_lookup.h"

namespace vellutab {

// A sample of source rows: each row holds the texts of the source columns in order.
using SampleRows = std::vector<std::vector<std::string>>;

// The date fields a text carries under a named format, with which of them the format provides.
struct DateFields {
  DateTimeParts parts;  // absent components keep their defaults (1900-01-01 00:00:00.000)
  bool has_date = false;
  bool has_time = false;
};

// "yyyy-mm-dd", "hh:nn:ss" or "yyyy-mm-dd hh:nn:ss" of matched fields, by the parts the format
// carries: a text the database reads the same way whatever its regional settings.
std::string IsoDateTimeText(const DateFields& fields);

// Turns date texts of a named format into what the database accepts, names the formats of texts
// and columns, and translates format names for display. The base class rewrites only the Excel
// day-number forms; subclasses for a database kind add their own rewrites.
//
// Subclass constructors must call Initialize() last, so that the tables built from the virtual
// operations use the subclass's versions.
class TDateFormatParser {
 public:
  static constexpr std::string_view kDefaultRawFormat = "yyyy-mm-dd hh24:mi:ss";
  static constexpr std::string_view kCannotDetectUpper = "CANNOT DETECT";

  explicit TDateFormatParser(const LocaleSettings& locale = CurrentLocale());
  virtual ~TDateFormatParser() = default;
  TDateFormatParser(const TDateFormatParser&) = delete;
  TDateFormatParser& operator=(const TDateFormatParser&) = delete;

  // Lists the formats that ConvertSpecial handles (none here).
  virtual void InitSpecialFormats();
  // Rewrites CurrentValue() for CurrentFormat(), a format of the special list (nothing here).
  virtual void ConvertSpecial();
  // Final clean-up of CurrentValue() (nothing here).
  virtual void PostProcess();
  // The name under which a format is shown to the user (unchanged here).
  virtual std::string TranslateFormatName(std::string_view name) const;
  // The translated format of `text`; the translated default when nothing matches.
  virtual std::string DetectFormatName(std::string_view text);
  // The format text used in a date conversion expression of a statement (the name unchanged).
  virtual std::string SqlFormatText(std::string_view format_name, TFieldType field_type) const;

  // TranslateFormatName of "yyyy-mm-dd hh24:mi:ss".
  std::string DefaultFormat() const;
  // Clears the month-name and AM/PM caches, then names the format of `text` as the table does
  // ("Cannot Detect" when no row matches).
  std::string DetectFormat(std::string_view text);

  // The format of the last non-empty text of `column`, as named in the table, or "CANNOT DETECT"
  // when the sample has no rows, the first row has no such column or every text is empty. A
  // numeric date whose day and month could stand either way ("03/04/2020") takes the order that
  // the column's texts show (a number above 12), else that of the regional settings.
  std::string DetectColumnRawFormat(const SampleRows& sample, std::size_t column);
  // Like DetectColumnRawFormat but skipping "N/A" texts, giving the translated name, and the
  // default format when nothing is detected.
  std::string DetectColumnFormat(const SampleRows& sample, std::size_t column);

  // `text` rewritten for the database under `format` (a table name, its translated name or
  // "detect per record"). Raises Error only for an Excel day number outside the date range or
  // one that is no number. The text stays valid until the next conversion.
  const std::string& ConvertValue(std::string_view text, std::string_view format);

  // The date and time of `text` under `format` (a table name or its translated name), matched
  // case-sensitively against the format's pattern. Returns 1900-01-01 00:00:00 when the text does
  // not fit; raises Error "Invalid argument to date encode" when the fields form no valid date or
  // time.
  DateTimeParts ParseDateTime(std::string_view text, std::string_view format) const;
  // Like ParseDateTime but for values about to be written: a text that does not fit the format,
  // or whose fields form no valid date or time, raises Error naming the text and the format.
  DateTimeParts ParseDateTimeStrict(std::string_view text, std::string_view format) const;
  // The year, month, day and time fields of `text` under `format`, unvalidated; nothing when the
  // format is unknown, the text does not fit its pattern, or a month word names no month. A
  // format that writes day and month as numbers before the year fixes their order for texts of
  // its shape with one or two digits each and a two- or four-digit year ("3/4/20" under
  // "dd/mm/yyyy"), whatever their values.
  std::optional<DateFields> MatchDateFields(std::string_view text, std::string_view format) const;

  // "Auto Detect" followed by the translated names of the table rows in table order.
  const std::vector<std::string>& FormatNames() const { return format_names_; }

  // The table name of `format`: itself when it is a table name, the table name behind it when it
  // is a translated name, else `format` unchanged.
  std::string RawFormatName(std::string_view format) const;

  const TDateLocaleTranslator& Translator() const { return translator_; }

 protected:
  // Builds the display table, the special-format list and the format-name list.
  void Initialize();

  const std::string& CurrentFormat() const { return current_format_; }
  std::string& CurrentValue() { return current_value_; }
  // Index of CurrentFormat() in the special-format list; valid inside ConvertSpecial.
  int CurrentSpecialIndex() const { return current_special_index_; }
  std::vector<std::string>& SpecialFormats() { return special_formats_; }
  const LocaleSettings& Locale() const { return locale_; }

  // Notes that values of the current format carry locale month names / AM-PM words; true when it
  // was noted before or `value` shows it now.
  bool UsesMonthNames(std::string_view value);
  bool UsesAmPmWords(std::string_view value);

 private:
  // Row index of a table or translated format name; -1 when unknown.
  int RowOf(std::string_view format) const;
  // `format` (a table name), or its day-month twin when the texts of `column` or else the
  // regional settings put day and month the other way round.
  std::string InColumnOrder(const std::string& format, const SampleRows& sample,
                            std::size_t column) const;
  int SpecialIndexOf(std::string_view format) const;
  void ConvertExcel();

  LocaleSettings locale_;
  TDateFormatDetector detector_;
  TDateLocaleTranslator translator_;
  CaseInsensitiveMap<int> display_rows_;  // translated name -> row
  // The last name RowOf looked up and its row: a column asks for the same format for every value.
  mutable std::string row_of_name_;
  mutable int row_of_row_ = -2;  // -2: nothing looked up yet
  std::vector<std::string> special_formats_;
  std::vector<std::string> format_names_;
  std::unordered_set<std::string> month_formats_;
  std::unordered_set<std::string> am_pm_formats_;
  std::string current_format_;
  std::string current_value_;
  int current_special_index_ = -1;
  // The last format asked for by ConvertValue and what it resolved to; a column converts all of
  // its values under one format.
  std::string last_format_;
  bool last_format_known_ = false;  // the three below belong to last_format_
  std::string last_raw_format_;
  int last_special_index_ = -1;
  bool last_excel_ = false;
};

}  // namespace vellutab
