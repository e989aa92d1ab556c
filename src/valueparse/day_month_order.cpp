/*
 * Handles the date-format rows that write day and month as plain numbers before the year: it finds
 * which of the two comes first and decides which order a column's texts or the regional settings
 * show. DayMonthRowOf builds, once on the first call, one LooseRow per table row, holding the
 * row's order, the group numbers of day and month, its swapped twin and a looser pattern.
 * OrderShownBy runs that pattern over texts and looks for numbers above 12. LocaleDayMonthOrder
 * reads the order from the short date format.
 */
#include "valueparse/day_month_order.h"

#include <charconv>
#include <memory>
#include <string>

#include "platform/text.h"
#include "valueparse/date_format_table.h"
#include "valueparse/date_pieces.h"

namespace vellutab {

namespace {

constexpr std::string_view kLooseDayOrMonth = R"re((\d{1,2}))re";
constexpr std::string_view kLooseYear = R"re((\d{4}|\d{2}))re";

int RowNamed(std::string_view name) {
  const auto rows = DateFormatRows();
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (text::SameText(rows[i].name, name)) return static_cast<int>(i);
  }
  return -1;
}

// `name` with its first "dd" and first "mm" exchanged.
std::string SwappedName(std::string_view name) {
  std::string swapped(name);
  const std::size_t day = swapped.find("dd");
  const std::size_t month = swapped.find("mm");
  // A name that lacks either piece has no twin.
  if (day == std::string::npos || month == std::string::npos) return {};
  swapped.replace(day, 2, "mm");
  swapped.replace(month, 2, "dd");
  return swapped;
}

// The facts keep a raw pointer to the pattern. Because the pattern is held by unique_ptr, that
// address stays fixed when the row is moved into the cached vector.
struct LooseRow {
  DayMonthRow facts;
  std::unique_ptr<TPcrePattern> pattern;
};

// The facts of `row`; order kUnknown when the row is not one of ours.
LooseRow MakeLooseRow(std::size_t row) {
  LooseRow loose;
  const DateFormatRow& r = DateFormatRows()[row];
  const std::vector<PatternPiece> pieces = PatternPieces(r.pattern);
  int day = -1;
  int month = -1;
  int year = -1;
  for (std::size_t k = 0; k < pieces.size(); ++k) {
    const PatternPiece& piece = pieces[k];
    // Pieces of a fixed two digits are written without separators ("yyyymmdd"): no doubt there.
    if (piece.fixed_width) return loose;
    if (piece.kind == PieceKind::kDay && day < 0) day = static_cast<int>(k);
    if (piece.kind == PieceKind::kMonthDigits && month < 0) month = static_cast<int>(k);
    if ((piece.kind == PieceKind::kYear4 || piece.kind == PieceKind::kYear2) && year < 0) {
      year = static_cast<int>(k);
    }
  }
  // Rows without both a day and a month, or with the year before either of them, keep order
  // kUnknown.
  if (day < 0 || month < 0 || year < std::max(day, month)) return loose;
  std::string pattern;
  std::size_t copied = 0;
  // Copies the pattern up to the year group. Day, month and year groups are replaced by the loose
  // ones, other groups keep their text, and the rest is appended as it stands. Each group is
  // replaced by exactly one group, so the group numbers stay those of the row.
  for (std::size_t k = 0; k <= static_cast<std::size_t>(year); ++k) {
    const PatternPiece& piece = pieces[k];
    pattern.append(r.pattern.substr(copied, piece.offset - copied));
    if (static_cast<int>(k) == year) {
      pattern.append(kLooseYear);
    } else if (static_cast<int>(k) == day || static_cast<int>(k) == month) {
      pattern.append(kLooseDayOrMonth);
    } else {
      pattern.append(r.pattern.substr(piece.offset, piece.length));
    }
    copied = piece.offset + piece.length;
  }
  pattern.append(r.pattern.substr(copied));
  // Piece k is capture group k + 1, because group 0 is the whole match. Pieces month, day, year
  // give kMonthFirst with day_group 2 and month_group 1.
  loose.facts.order = day < month ? DayMonthOrder::kDayFirst : DayMonthOrder::kMonthFirst;
  loose.facts.day_group = static_cast<std::size_t>(day) + 1;
  loose.facts.month_group = static_cast<std::size_t>(month) + 1;
  loose.facts.twin = RowNamed(SwappedName(r.name));
  loose.pattern = std::make_unique<TPcrePattern>(pattern);
  loose.facts.loose = loose.pattern.get();
  return loose;
}

// Only a text made wholly of the number parses, so an empty group gives nothing.
std::optional<int> NumberOf(std::string_view digits) {
  int value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return value;
}

}  // namespace

const DayMonthRow* DayMonthRowOf(int row) {
  static const std::vector<LooseRow> rows = [] {
    std::vector<LooseRow> all;
    for (std::size_t i = 0; i < DateFormatRows().size(); ++i)
      all.push_back(MakeLooseRow(i));
    return all;
  }();
  if (row < 0 || static_cast<std::size_t>(row) >= rows.size()) return nullptr;
  const LooseRow& loose = rows[static_cast<std::size_t>(row)];
  return loose.facts.order == DayMonthOrder::kUnknown ? nullptr : &loose.facts;
}

DayMonthOrder LocaleDayMonthOrder(const LocaleSettings& locale) {
  // Lower-cased so that "dd.MM.yyyy" finds its month at 3 and gives kDayFirst. "yyyy-MM-dd" has
  // the year before both and gives kUnknown.
  const std::string format = text::LowerCase(locale.ShortDateFormat);
  const std::size_t day = format.find('d');
  const std::size_t month = format.find('m');
  const std::size_t year = format.find('y');
  if (day == std::string::npos || month == std::string::npos) return DayMonthOrder::kUnknown;
  if (year != std::string::npos && year < std::min(day, month)) return DayMonthOrder::kUnknown;
  return day < month ? DayMonthOrder::kDayFirst : DayMonthOrder::kMonthFirst;
}

DayMonthOrder OrderShownBy(const DayMonthRow& row, const std::vector<std::string_view>& texts) {
  bool row_order = false;
  bool other_order = false;
  TRegexMatch match;
  for (const std::string_view raw : texts) {
    const std::string_view value = text::Trim(raw);
    if (!row.loose->Search(value, match)) continue;
    const std::optional<int> day = NumberOf(match.Group(static_cast<int>(row.day_group)));
    const std::optional<int> month = NumberOf(match.Group(static_cast<int>(row.month_group)));
    if (!day || !month) continue;
    // Under a day-first row, "13/04/2020" reads day 13 and month 4 and shows the row's order,
    // while "04/13/2020" reads month 13 and shows the other order. Two values both at most 12, or
    // both above it, tell nothing.
    if (*day > 12 && *month <= 12) row_order = true;
    if (*month > 12 && *day <= 12) other_order = true;
  }
  if (row_order == other_order) return DayMonthOrder::kUnknown;
  if (row_order) return row.order;
  return row.order == DayMonthOrder::kDayFirst ? DayMonthOrder::kMonthFirst
                                               : DayMonthOrder::kDayFirst;
}

}  // namespace vellutab
