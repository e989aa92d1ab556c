/*
 * Splits a date pattern into its parenthesised capture groups and tells, from each group's exact
 * text, which date or time part it holds. PatternPieces scans one pattern. RowPieces runs it over
 * every row of the date-format table once, on the first call, and keeps only the kinds, so a group
 * number can be turned into a part without scanning again.
 */
#include "valueparse/date_pieces.h"

#include "valueparse/date_format_table.h"

namespace vellutab {

namespace {

// One known group text, with the kind and width flag it stands for. A group is known only when its
// text, parentheses included, equals an entry exactly; any other text stays kOther.
struct SubPattern {
  std::string_view text;
  PieceKind kind;
  bool fixed_width;
};

// The named pieces the date patterns are built from.
constexpr SubPattern kSubPatterns[] = {
    {R"re((\d{4}))re", PieceKind::kYear4, false},
    {R"re((\d{2}))re", PieceKind::kYear2, false},
    {R"re((1[0-2]|0?[0-9]))re", PieceKind::kMonthDigits, false},
    {R"re((1[0-2]|0[0-9]))re", PieceKind::kMonthDigits, true},
    {R"re(([^\d\s\-\\]*))re", PieceKind::kMonthWord, false},
    {R"re(([1|2][0-9]|3[0-1]|0?[0-9]))re", PieceKind::kDay, false},
    {R"re(([1|2][0-9]|3[0-1]|0[0-9]))re", PieceKind::kDay, true},
    {R"re((2[0-4]|1[0-9]|0?[0-9]))re", PieceKind::kHour, false},
    {R"re(([0-5]?[0-9]))re", PieceKind::kMinute, false},
    {R"re((0?[0-9]|[1-5][0-9]))re", PieceKind::kSecond, false},
    {R"re((\d{3}))re", PieceKind::kFraction, false},
    {R"re((\d{6}))re", PieceKind::kFraction, false},
    {R"re((\d{7}))re", PieceKind::kFraction, false},
    {R"re((\d{9}))re", PieceKind::kFraction, false},
};

}  // namespace

std::vector<PatternPiece> PatternPieces(std::string_view pattern) {
  std::vector<PatternPiece> pieces;
  for (std::size_t open = pattern.find('('); open != std::string_view::npos;
       open = pattern.find('(', open + 1)) {
    const std::size_t close = pattern.find(')', open);
    // A '(' with no ')' after it ends the scan, so groups after it are not read.
    if (close == std::string_view::npos) break;
    const std::string_view text = pattern.substr(open, close - open + 1);
    // A part whose first ')' comes after a second '(' is skipped. The scan reaches that inner '('
    // on a later step and reads it as a group of its own.
    if (text.find('(', 1) != std::string_view::npos) continue;
    PatternPiece piece{open, text.size(), PieceKind::kOther, false};
    for (const SubPattern& sub : kSubPatterns) {
      if (sub.text == text) {
        piece.kind = sub.kind;
        piece.fixed_width = sub.fixed_width;
      }
    }
    // Two digits after a decimal point are hundredths of a second, not a year.
    if (piece.kind == PieceKind::kYear2 && open >= 2 && pattern.substr(open - 2, 2) == R"(\.)") {
      piece.kind = PieceKind::kHundredths;
    }
    pieces.push_back(piece);
  }
  return pieces;
}

// Needs `row` below the number of table rows. The cache is built from the table on the first call
// and reused after.
const std::vector<PieceKind>& RowPieces(std::size_t row) {
  static const std::vector<std::vector<PieceKind>> pieces = [] {
    std::vector<std::vector<PieceKind>> all;
    for (const DateFormatRow& r : DateFormatRows()) {
      std::vector<PieceKind> kinds;
      for (const PatternPiece& piece : PatternPieces(r.pattern))
        kinds.push_back(piece.kind);
      all.push_back(std::move(kinds));
    }
    return all;
  }();
  return pieces[row];
}

}  // namespace vellutab
