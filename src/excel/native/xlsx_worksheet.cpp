// The worksheet part: cells streamed from the tokenizer straight into the sheet's cell store. This
// runs once per cell of every sheet, so it keeps no per-cell allocation and looks at each event
// once.

#include <charconv>
#include <cstring>

#include "excel/native/xlsx_parts.h"
#include "platform/error.h"

namespace vellutab {
namespace {

constexpr std::uint32_t kBeyond = 0xFFFFFFFF;  // a position outside the sheet

enum class TCellType : std::uint8_t { Number, Shared, Str, Inline, Boolean, Error, Date };

TCellType TypeOf(std::optional<std::string_view> t) {
  if (!t || t->empty()) return TCellType::Number;
  const std::string_view v = *t;
  if (v == "s") return TCellType::Shared;
  if (v == "n") return TCellType::Number;
  if (v == "str") return TCellType::Str;
  if (v == "inlineStr") return TCellType::Inline;
  if (v == "b") return TCellType::Boolean;
  if (v == "e") return TCellType::Error;
  if (v == "d") return TCellType::Date;
  return TCellType::Number;
}

// "B12", "$B$12": column and row from 0. A missing part is left as it was passed in; a part past
// the sheet's limits becomes kBeyond.
void ParseReference(std::string_view ref, std::uint32_t& column, std::uint32_t& row) {
  std::size_t i = 0;
  if (i < ref.size() && ref[i] == '$') ++i;
  std::uint32_t letters = 0;
  std::uint32_t col = 0;
  for (; i < ref.size(); ++i) {
    char c = ref[i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c < 'A' || c > 'Z') break;
    if (++letters <= 4) col = col * 26 + static_cast<std::uint32_t>(c - 'A' + 1);
  }
  if (letters > 0) column = letters > 3 ? kBeyond : col - 1;
  if (i < ref.size() && ref[i] == '$') ++i;
  std::uint32_t number = 0;
  std::size_t digits = 0;
  for (; i < ref.size() && ref[i] >= '0' && ref[i] <= '9'; ++i, ++digits) {
    if (number <= 10'000'000) number = number * 10 + static_cast<std::uint32_t>(ref[i] - '0');
  }
  if (digits > 0) row = number == 0 || number > 10'000'000 ? kBeyond : number - 1;
}

struct TRange {
  std::uint32_t first_col, first_row, last_col, last_row;
  bool Contains(std::uint32_t col, std::uint32_t row) const {
    return col >= first_col && col <= last_col && row >= first_row && row <= last_row;
  }
};

bool ParseRange(std::string_view ref, TRange& range) {
  const std::size_t colon = ref.find(':');
  if (colon == std::string_view::npos) return false;
  range = {kBeyond, kBeyond, kBeyond, kBeyond};
  ParseReference(ref.substr(0, colon), range.first_col, range.first_row);
  ParseReference(ref.substr(colon + 1), range.last_col, range.last_row);
  return range.first_col != kBeyond && range.first_row != kBeyond && range.last_col != kBeyond &&
         range.last_row != kBeyond;
}

bool BooleanValue(std::string_view v) {
  if (v.size() == 1) return v[0] == '1' || v[0] == 't' || v[0] == 'T';
  if (v.size() != 4) return false;
  char lower[4];
  for (int i = 0; i < 4; ++i)
    lower[i] = static_cast<char>(v[i] >= 'A' && v[i] <= 'Z' ? v[i] - 'A' + 'a' : v[i]);
  return std::memcmp(lower, "true", 4) == 0;
}

// The number in a v element, "." as decimal separator; 0 when unreadable. Whole numbers of up to
// 15 digits, the most common values, skip the general parser.
double NumberValue(std::string_view text) {
  const bool negative = !text.empty() && text[0] == '-';
  const std::size_t first = negative ? 1 : 0;
  if (text.size() > first && text.size() - first <= 15) {
    std::int64_t whole = 0;
    std::size_t i = first;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
      whole = whole * 10 + (text[i] - '0');
    if (i == text.size()) return static_cast<double>(negative ? -whole : whole);
  }
  double number = 0;
  if (std::from_chars(text.data(), text.data() + text.size(), number).ec != std::errc()) return 0;
  return number;
}

class TWorksheetReader {
 public:
  TWorksheetReader(TXmlSource& source, TNativeWorkbook& workbook, TNativeSheet& sheet,
                   std::uint64_t& cell_budget)
      : xml_(source), workbook_(workbook), cells_(sheet.Cells()), budget_(cell_budget) {}

  void Run() {
    std::size_t data_depth = 0;
    for (TXmlEvent event = xml_.Next(); event != TXmlEvent::End; event = xml_.Next()) {
      if (event == TXmlEvent::StartElement) {
        if (data_depth == 0) {
          if (xml_.IsMain("sheetData")) data_depth = xml_.Depth();
        } else if (xml_.LocalName() == "c") {
          ReadCell();
        } else if (xml_.LocalName() == "row") {
          const auto r = xml_.Attribute("r");
          std::uint32_t row = row_ == kBeyond ? kBeyond : row_ + 1;
          if (r) ParseReference(*r, column_, row);
          row_ = row;
          column_ = kBeyond;  // the next cell without a reference starts at column A
        }
      } else if (event == TXmlEvent::EndElement && xml_.Depth() == data_depth) {
        data_depth = 0;
      }
    }
  }

 private:
  void ReadCell() {
    const std::size_t cell_depth = xml_.Depth();
    std::uint32_t column = column_ + 1;  // kBeyond + 1 wraps to column A
    std::uint32_t row = row_ == kBeyond ? 0 : row_;
    // r, s and t in one pass over the attributes; the first of a name counts, as in Attribute.
    std::optional<std::string_view> r, s, t;
    for (std::size_t i = 0; i < xml_.AttributeCount(); ++i) {
      const std::string_view name = xml_.AttributeName(i);
      if (name.size() != 1) continue;
      std::optional<std::string_view>* slot = name[0] == 'r'   ? &r
                                              : name[0] == 's' ? &s
                                              : name[0] == 't' ? &t
                                                               : nullptr;
      if (slot != nullptr && !*slot) *slot = xml_.AttributeValue(i);
    }
    if (r) ParseReference(*r, column, row);
    column_ = column;
    row_ = row;
    std::optional<std::uint32_t> format;
    if (s) {
      std::uint32_t index = 0;
      if (std::from_chars(s->data(), s->data() + s->size(), index).ec == std::errc()) {
        format = index;
      }
    }
    const TCellType type = TypeOf(t);

    value_.clear();
    inline_text_.clear();
    bool has_value = false;
    bool has_inline = false;
    bool has_formula = false;
    std::string* target = nullptr;  // where the text of the current element goes
    std::size_t target_depth = 0;
    std::size_t inline_depth = 0;
    std::size_t phonetic_depth = 0;
    std::string_view only_value;
    if (xml_.TakeOnlyChildText("v", only_value)) {
      // The common cell, a value and nothing else: its events are skipped whole.
      AppendCellText(value_, only_value);
      has_value = true;
    }
    for (TXmlEvent event = has_value ? TXmlEvent::End : xml_.Next(); event != TXmlEvent::End;
         event = xml_.Next()) {
      if (event == TXmlEvent::Text) {
        if (target != nullptr && xml_.Depth() == target_depth) AppendCellText(*target, xml_.Text());
      } else if (event == TXmlEvent::StartElement) {
        const std::string_view name = xml_.LocalName();
        const std::size_t depth = xml_.Depth();
        if (depth == cell_depth + 1) {
          if (name == "v") {
            has_value = true;
            std::string_view simple;
            if (xml_.TakeSimpleText(simple)) {
              AppendCellText(value_, simple);
            } else {
              target = &value_;
              target_depth = depth;
            }
          } else if (name == "f") {
            has_formula = true;
            NoteArrayFormula();
          } else if (name == "is") {
            has_inline = true;
            inline_depth = depth;
          }
        } else if (inline_depth != 0 && phonetic_depth == 0) {
          if (name == "rPh") {
            phonetic_depth = depth;
          } else if (name == "t") {
            target = &inline_text_;
            target_depth = depth;
          }
        }
      } else {
        const std::size_t depth = xml_.Depth();
        if (depth == cell_depth) break;
        if (depth == target_depth) {
          target = nullptr;
          target_depth = 0;
        }
        if (depth == phonetic_depth) phonetic_depth = 0;
        if (depth == inline_depth) inline_depth = 0;
      }
    }
    if (!arrays_.empty() && !has_formula) has_formula = InArray(column, row);
    Store(column, row, format, type, has_formula, has_value, has_inline);
  }

  void Store(std::uint32_t column, std::uint32_t row, std::optional<std::uint32_t> format,
             TCellType type, bool formula, bool has_value, bool has_inline) {
    if (formula) {
      if (type == TCellType::Date) throw Error("Date cells not supported");
      if (type == TCellType::Shared) throw Error("Unsupported type of formula cell: 4");
      if (type == TCellType::Inline) throw Error("Unsupported type of formula cell: 6");
    }
    if (type == TCellType::Date) return;
    if (column > TCellStore::kMaxColumn || row > TCellStore::kMaxRow) return;
    if (!has_value && !(type == TCellType::Inline && has_inline)) {
      Count();
      cells_.SetBlank(column, row, format);
      return;
    }
    switch (type) {
      case TCellType::Number: {
        const double number = NumberValue(value_);
        Count();
        if (formula) {
          cells_.SetFormulaNumber(column, row, format, number);
        } else {
          cells_.SetNumber(column, row, format, number);
        }
        break;
      }
      case TCellType::Shared: {
        std::uint32_t index = 0;
        const char* begin = value_.data();
        if (std::from_chars(begin, begin + value_.size(), index).ec != std::errc()) index = 0;
        if (index >= workbook_.SharedStringCount()) return;  // refers to nothing: ignored
        Count();
        cells_.SetString(column, row, format, index);
        break;
      }
      case TCellType::Str:
      case TCellType::Inline:
        Count();
        if (formula) {
          cells_.SetFormulaString(column, row, format, value_);
        } else {
          const std::string& text = has_value ? value_ : inline_text_;
          cells_.SetString(column, row, format, workbook_.AddSharedString(text));
        }
        break;
      case TCellType::Boolean:
        Count();
        if (formula) {
          cells_.SetFormulaBoolean(column, row, format, BooleanValue(value_));
        } else {
          cells_.SetBoolean(column, row, format, BooleanValue(value_));
        }
        break;
      case TCellType::Error: {
        const std::optional<TCellError> code = CellErrorFromText(value_);
        if (formula) {
          if (!code) throw Error("Invalid error value");
          Count();
          cells_.SetFormulaError(column, row, format, *code);
        } else {
          Count();
          cells_.SetError(column, row, format, code.value_or(TCellError::Unknown));
        }
        break;
      }
      case TCellType::Date:
        break;
    }
  }

  void Count() {
    if (budget_ == 0) throw Error("The workbook holds more cells than the reader accepts");
    --budget_;
  }

  // An array formula covers its whole range; the cells after its first carry only their value.
  void NoteArrayFormula() {
    const auto t = xml_.Attribute("t");
    if (!t || *t != "array") return;
    const auto ref = xml_.Attribute("ref");
    TRange range;
    if (!ref || !ParseRange(*ref, range)) return;
    if (range.first_col == range.last_col && range.first_row == range.last_row) return;
    arrays_.push_back(range);
  }

  bool InArray(std::uint32_t column, std::uint32_t row) {
    bool found = false;
    std::size_t kept = 0;
    for (const TRange& range : arrays_) {
      if (range.last_row < row) continue;  // rows only grow: this range is done
      found = found || range.Contains(column, row);
      arrays_[kept++] = range;
    }
    arrays_.resize(kept);
    return found;
  }

  TXmlTokenizer xml_;
  TNativeWorkbook& workbook_;
  TCellStore& cells_;
  std::uint64_t& budget_;
  std::uint32_t row_ = kBeyond;     // the last row seen, kBeyond before the first
  std::uint32_t column_ = kBeyond;  // the last column in that row, kBeyond before the first
  std::string value_;
  std::string inline_text_;
  std::vector<TRange> arrays_;
};

}  // namespace

void ReadWorksheetPart(TXmlSource& source, TNativeWorkbook& workbook, TNativeSheet& sheet,
                       std::uint64_t& cell_budget) {
  TWorksheetReader(source, workbook, sheet, cell_budget).Run();
}

}  // namespace vellutab
