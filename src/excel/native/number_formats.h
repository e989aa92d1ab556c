#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "excel/native/date_picture.h"
#include "excel/native/number_format_mask.h"
#include "platform/locale_settings.h"

namespace vellutab {

// The format text that ids 0 to 49 have before a file replaces them; nothing for General (id 0)
// and for the ids that have no built-in text.
std::optional<std::string_view> BuiltInNumberFormat(int id);

// A number in general form (the shortest text of up to 15 significant digits, exponent form for
// very small and very large values, the locale's decimal separator), appended to `out`.
void AppendGeneral(std::string& out, double value, const LocaleSettings& locale);

// A workbook's number-format table (id -> format text) together with the renderer. Each format
// text is parsed once and its mask kept by id, because rendering runs for every number cell.
class TNumberFormatTable {
 public:
  TNumberFormatTable();

  // A table of the same format texts with caches of its own: the renderer of a second thread.
  TNumberFormatTable CopyOfTexts() const;

  // Back to the built-in texts only.
  void Reset();
  // Sets (or replaces) the text of an id, as a FORMAT record or numFmt element does.
  void SetFormat(int id, std::string text);
  // The text of an id; null when it has none (General).
  const std::string* FormatText(int id) const;

  // The number as a cell with that number-format id shows it: ids 14, 20 and 22 through the
  // locale's short date and long time pictures, other ids with a text through their mask, the
  // rest as general number text. Raises Error when the format text cannot be parsed.
  std::string DisplayText(double value, int id, const LocaleSettings& locale, bool date1904) const;
  // The same, appended to `out`: the per-cell readers keep one buffer for every cell.
  void AppendDisplayText(std::string& out, double value, int id, const LocaleSettings& locale,
                         bool date1904) const;
  // True when the id's format shows numbers as dates or times (the built-in date ids, and texts
  // whose first section holds date or time items). Worked out once per id.
  bool IsDateTimeFormat(int id) const;
  // A day number as the locale's short date, followed by a blank and its long time unless the
  // value is a whole day; the general text for days outside the years 1 to 9999.
  void AppendDateTime(std::string& out, double value, const LocaleSettings& locale,
                      bool date1904) const;

 private:
  struct CachedMask {
    std::unique_ptr<TNumberFormatMask> mask;
    std::string error;  // the parse failure, raised again on every use
  };
  const CachedMask& Mask(int id, const std::string& text) const;

  // What an id resolves to, looked up once per id below kResolvedIds: rendering runs for every
  // number cell and would otherwise search both maps each time.
  struct Resolved {
    bool known = false;
    const std::string* text = nullptr;
    const CachedMask* mask = nullptr;
    bool date_time = false;
  };
  static constexpr int kResolvedIds = 512;
  // The id's entry, worked out on first use; null for ids past the table.
  const Resolved* Resolve(int id) const;
  static bool IsDateTimeMask(int id, const CachedMask* mask);

  // The locale pictures of the last date cells, read again only when the locale's text differs.
  const TDatePicture& Picture(TDatePicture& cached, const std::string& text) const;
  mutable TDatePicture short_date_;
  mutable TDatePicture long_time_;

  std::unordered_map<int, std::string> texts_;
  mutable std::unordered_map<int, CachedMask> masks_;
  mutable std::vector<Resolved> resolved_;
};

}  // namespace vellutab
