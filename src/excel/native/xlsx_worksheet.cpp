// The worksheet part: cells streamed from the tokenizer straight into the sheet's cell store. This
// runs once per cell of every sheet, so it keeps no per-cell allocation and looks at each event
// once.

#include <bit>
#include <charconv>
#include <cstring>

#include "excel/native/date_serial.h"
#include "excel/native/xlsx_escapes.h"
#include "excel/native/xlsx_parts.h"
#include "platform/error.h"
#include "platform/number_text.h"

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
  const char* p = ref.data();
  const char* const end = p + ref.size();
  if (p < end && *p == '$') ++p;
  std::uint32_t letters = 0;
  std::uint32_t col = 0;
  for (; p < end; ++p) {
    // Setting bit 5 turns capitals into small letters and no other byte into one.
    const std::uint32_t letter = (static_cast<unsigned char>(*p) | 0x20u) - 'a';
    if (letter > 25) break;
    if (++letters <= 4) col = col * 26 + letter + 1;
  }
  if (letters > 0) column = letters > 3 ? kBeyond : col - 1;
  if (p < end && *p == '$') ++p;
  std::uint32_t number = 0;
  const char* const digits = p;
  for (; p < end; ++p) {
    const std::uint32_t digit = static_cast<unsigned char>(*p) - static_cast<std::uint32_t>('0');
    if (digit > 9) break;
    if (number <= 10'000'000) number = number * 10 + digit;
  }
  if (p > digits) row = number == 0 || number > 10'000'000 ? kBeyond : number - 1;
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

// The number in a v element, "." as decimal separator; 0 when unreadable. Plain decimals of up
// to 15 digits, the most common values, skip the general parser: their digits form an exact
// integer and dividing it by an exact power of ten rounds once, as the parser would.
double NumberValue(std::string_view text) {
  const bool negative = !text.empty() && text[0] == '-';
  const std::size_t first = negative ? 1 : 0;
  if (text.size() > first && text.size() - first <= 16) {
    std::int64_t digits = 0;
    std::size_t count = 0;
    std::size_t i = first;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, ++count)
      digits = digits * 10 + (text[i] - '0');
    std::size_t decimals = 0;
    if (i < text.size() && text[i] == '.' && count > 0) {
      for (++i; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, ++decimals, ++count)
        digits = digits * 10 + (text[i] - '0');
    }
    if (i == text.size() && count > 0 && count <= kExactDecimalDigits) {
      const double magnitude = ExactDecimal(static_cast<std::uint64_t>(digits), decimals);
      return negative ? -magnitude : magnitude;
    }
  }
  double number = 0;
  if (std::from_chars(text.data(), text.data() + text.size(), number).ec != std::errc()) return 0;
  return number;
}

// What the start tag of a cell says: its position (following the previous cell when it has no
// reference), its cell format and its type.
struct TCellHead {
  std::uint32_t column;
  std::uint32_t row;
  std::optional<std::uint32_t> format;
  TCellType type;
};

// The first of the bytes a, b, c in [p, end), or end. Eight bytes are tested at a time: a byte of
// the word equals a wanted one where the XOR with it is zero, and the lowest byte flagged by the
// zero-byte test is exact (only bytes above a true match can be flagged falsely).
const char* FindAny(const char* p, const char* end, char a, char b, char c) {
  if constexpr (std::endian::native == std::endian::little) {
    constexpr std::uint64_t kOnes = 0x0101010101010101u;
    constexpr std::uint64_t kHighs = 0x8080808080808080u;
    const std::uint64_t wa = kOnes * static_cast<unsigned char>(a);
    const std::uint64_t wb = kOnes * static_cast<unsigned char>(b);
    const std::uint64_t wc = kOnes * static_cast<unsigned char>(c);
    const auto zero_bytes = [](std::uint64_t x) { return (x - kOnes) & ~x & kHighs; };
    while (end - p >= 8) {
      std::uint64_t word;
      std::memcpy(&word, p, 8);
      const std::uint64_t found =
          zero_bytes(word ^ wa) | zero_bytes(word ^ wb) | zero_bytes(word ^ wc);
      if (found != 0) return p + (std::countr_zero(found) >> 3);
      p += 8;
    }
  }
  while (p < end && *p != a && *p != b && *p != c)
    ++p;
  return p;
}

bool IsBlank(char c) {
  return c == ' ' || c == '\n' || c == '\t' || c == '\r';
}

// Lookahead for a plainly written cell: longer ones take the tokenizer's way.
constexpr std::size_t kPlainCellLookahead = 512;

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
          StartRow(xml_.Attribute("r"));
        }
      } else if (event == TXmlEvent::EndElement && xml_.Depth() == data_depth) {
        data_depth = 0;
      }
      if (data_depth != 0) ReadPlainMarkup(data_depth);
    }
  }

 private:
  // The cell head from the r, s and t attributes; the reader's position moves to the cell.
  TCellHead Head(std::optional<std::string_view> r, std::optional<std::string_view> s,
                 std::optional<std::string_view> t) {
    TCellHead head{column_ + 1, row_ == kBeyond ? 0 : row_, std::nullopt, TypeOf(t)};
    // column_ + 1 wraps kBeyond to column A.
    if (r) ReadReference(*r, head.column, head.row);
    column_ = head.column;
    row_ = head.row;
    if (s) {
      std::uint32_t index = 0;
      if (std::from_chars(s->data(), s->data() + s->size(), index).ec == std::errc()) {
        head.format = index;
      }
    }
    return head;
  }

  // True when `digits` (as long as the remembered ones) are the remembered row digits; a plain
  // loop, as a library comparison costs more than these few bytes.
  bool SameDigits(std::string_view digits) const {
    for (std::size_t i = 0; i < digits.size(); ++i) {
      if (digits[i] != last_digits_[i]) return false;
    }
    return true;
  }

  // ParseReference for the r attribute of a cell. The cells of a row repeat its number: when the
  // digits after the column letters are those of the last reference, its row is taken as it is.
  void ReadReference(std::string_view ref, std::uint32_t& column, std::uint32_t& row) {
    std::size_t letters = 0;
    std::uint32_t col = 0;
    for (; letters < ref.size() && letters < 4; ++letters) {
      const std::uint32_t letter = (static_cast<unsigned char>(ref[letters]) | 0x20u) - 'a';
      if (letter > 25) break;
      col = col * 26 + letter + 1;
    }
    const std::string_view digits = ref.substr(letters);
    if (letters > 0 && letters < 4 && !digits.empty() && digits.size() == last_digits_size_ &&
        SameDigits(digits)) {
      column = col - 1;
      row = last_digits_row_;
      return;
    }
    ParseReference(ref, column, row);
    last_digits_size_ = 0;
    if (letters == 0 || digits.empty() || digits.size() > sizeof last_digits_) return;
    for (const char c : digits) {
      if (c < '0' || c > '9') return;
    }
    std::memcpy(last_digits_, digits.data(), digits.size());
    last_digits_size_ = digits.size();
    last_digits_row_ = row;
  }

  // A row starts: its number from r (absent: the row after the last).
  void StartRow(std::optional<std::string_view> r) {
    std::uint32_t row = row_ == kBeyond ? kBeyond : row_ + 1;
    if (r) ParseReference(*r, column_, row);
    row_ = row;
    column_ = kBeyond;  // the next cell without a reference starts at column A
  }

  // Cells and row tags written plainly, read straight from the tokenizer's buffer while they
  // come; anything else is left to the tokenizer. The buffer is asked for again only when less
  // than a lookahead is left of it.
  void ReadPlainMarkup(std::size_t data_depth) {
    for (;;) {
      const std::string_view unread = xml_.Unread(kPlainCellLookahead);
      std::size_t used = 0;
      for (;;) {
        const std::string_view rest = unread.substr(used);
        std::size_t size = ReadCommonCell(rest);
        if (size == 0) size = ReadPlainCell(rest);
        if (size != 0) {
          xml_.Skip(size);
        } else {
          size = ReadPlainRowTag(rest, data_depth);
          if (size == 0) break;
        }
        used += size;
        if (unread.size() - used < kPlainCellLookahead) break;
      }
      if (used == 0) return;
    }
  }

  // The row tag at the start of `in` (after blanks) when it is written plainly: `</row>` closing
  // an element inside sheetData, or `<row` with attributes in double or single quotes, none
  // declaring a namespace, no markup or references in their values, then `>` or `/>`. Consumes
  // it and returns the bytes it took; 0 for anything else, left to the tokenizer.
  std::size_t ReadPlainRowTag(std::string_view in, std::size_t data_depth) {
    const char* p = in.data();
    const char* const end = p + in.size();
    while (p < end && IsBlank(*p))
      ++p;
    if (end - p < 6 || p[0] != '<') return 0;
    if (p[1] == '/') {
      if (std::memcmp(p, "</row>", 6) != 0 || xml_.Depth() <= data_depth ||
          !xml_.IsOpenElement("row")) {
        return 0;
      }
      const auto used = static_cast<std::size_t>(p + 6 - in.data());
      xml_.SkipEndTag(used);
      return used;
    }
    if (std::memcmp(p, "<row", 4) != 0) return 0;
    p += 4;
    std::optional<std::string_view> r;
    for (;;) {
      if (p == end) return 0;
      if (*p == '>' || *p == '/') break;
      if (*p != ' ') return 0;
      while (p < end && *p == ' ')
        ++p;
      if (p == end) return 0;
      if (*p == '>' || *p == '/') break;
      const char* const name = p;
      while (p < end && !IsBlank(*p) && *p != '=' && *p != '>' && *p != '/' && *p != '"' &&
             *p != '\'' && *p != '<') {
        ++p;
      }
      if (end - p < 2 || p == name || *p != '=') return 0;
      const std::string_view attribute(name, static_cast<std::size_t>(p - name));
      if (attribute.starts_with("xmlns")) return 0;
      const char quote = p[1];
      if (quote != '"' && quote != '\'') return 0;
      const char* const value = p + 2;
      const char* const q = FindAny(value, end, quote, '&', '<');
      if (q == end || *q != quote) return 0;
      if (!r && attribute == "r") r = std::string_view(value, static_cast<std::size_t>(q - value));
      p = q + 1;
    }
    bool empty = false;
    if (*p == '/') {
      if (end - p < 2 || p[1] != '>') return 0;
      empty = true;
      p += 2;
    } else {
      ++p;
    }
    const auto used = static_cast<std::size_t>(p - in.data());
    if (empty) {
      xml_.Skip(used);
    } else if (!xml_.SkipStartTag(used, "row")) {
      return 0;
    }
    StartRow(r);
    return used;
  }

  // The cell at the start of `in` in the form nearly every producer writes: `<c r="B12"` (capital
  // letters, a row within the sheet), then ` s="digits"` and ` t="s|n|b|e|str"` when present, in
  // this order, then `/>`, `></c>` or `><v>text</v></c>` with the text as ReadPlainCell takes it.
  // Stores it and returns the bytes it took; 0 for any other form, and while an array formula is
  // open. One pass over the bytes with no attribute table: this step runs for every cell.
  std::size_t ReadCommonCell(std::string_view in) {
    // The start tag is at most 6 + 3 + 7 + 1, 4 + 9 + 1, 4 + 4 and 4 bytes long.
    constexpr std::size_t kLongestHead = 48;
    if (!arrays_.empty() || in.size() < kLongestHead) return 0;
    const char* p = in.data();
    const char* const end = p + in.size();
    if (std::memcmp(p, "<c r=\"", 6) != 0) return 0;
    p += 6;
    // Each run is read one byte past its longest form, which the checks after it refuse.
    std::uint32_t column = 0;
    const char* const letters = p;
    for (; p < letters + 4; ++p) {
      const std::uint32_t letter = static_cast<unsigned char>(*p) - static_cast<std::uint32_t>('A');
      if (letter > 25) break;
      column = column * 26 + letter + 1;
    }
    if (p == letters || p - letters > 3) return 0;
    // The cells of a row repeat its digits: when the row digits and closing quote are those of
    // the last reference read here, one word comparison stands for reading them.
    std::uint64_t word = 0;
    std::memcpy(&word, p, 8);
    std::uint32_t row = 0;
    if (row_mask_ != 0 && (word & row_mask_) == row_word_) {
      row = row_of_word_;
      p += row_size_;
    } else {
      const char* const digits = p;
      for (; p < digits + 8; ++p) {
        const std::uint32_t digit =
            static_cast<unsigned char>(*p) - static_cast<std::uint32_t>('0');
        if (digit > 9) break;
        row = row * 10 + digit;
      }
      if (p == digits || p - digits > 7 || row == 0 || row > TCellStore::kMaxRow + 1 || *p != '"') {
        return 0;
      }
      ++p;
      unsigned char mask[8] = {};
      row_size_ = static_cast<std::size_t>(p - digits);
      std::memset(mask, 0xFF, row_size_);
      std::memcpy(&row_mask_, mask, 8);
      row_word_ = word & row_mask_;
      row_of_word_ = row;
    }
    TCellHead head{column - 1, row - 1, std::nullopt, TCellType::Number};
    if (std::memcmp(p, " s=\"", 4) == 0) {
      p += 4;
      std::uint32_t format = 0;
      const char* const format_digits = p;
      for (; p < format_digits + 10; ++p) {
        const std::uint32_t digit =
            static_cast<unsigned char>(*p) - static_cast<std::uint32_t>('0');
        if (digit > 9) break;
        format = format * 10 + digit;
      }
      if (p == format_digits || p - format_digits > 9 || *p != '"') return 0;
      ++p;
      head.format = format;
    }
    if (std::memcmp(p, " t=\"", 4) == 0) {
      p += 4;
      if (p[0] == '"') {
        p += 1;
      } else if (p[1] == '"') {
        switch (p[0]) {
          case 's':
            head.type = TCellType::Shared;
            break;
          case 'n':
            break;
          case 'b':
            head.type = TCellType::Boolean;
            break;
          case 'e':
            head.type = TCellType::Error;
            break;
          default:
            return 0;
        }
        p += 2;
      } else if (std::memcmp(p, "str\"", 4) == 0) {
        head.type = TCellType::Str;
        p += 4;
      } else {
        return 0;
      }
    }
    bool has_value = false;
    std::string_view value;
    if (p[0] == '/' && p[1] == '>') {
      p += 2;
    } else if (std::memcmp(p, "></c>", 5) == 0) {
      p += 5;
    } else if (std::memcmp(p, "><v>", 4) == 0) {
      const char* const text = p + 4;
      if (const std::size_t used = StoreDigits(head, text, end); used != 0) {
        return static_cast<std::size_t>(text - in.data()) + used;
      }
      const char* const q = FindAny(text, end, '<', '&', '\r');
      if (end - q < 8 || std::memcmp(q, "</v></c>", 8) != 0) return 0;
      value = std::string_view(text, static_cast<std::size_t>(q - text)).substr(0, kMaxCellText);
      has_value = true;
      p = q + 8;
    } else {
      return 0;
    }
    column_ = head.column;
    row_ = head.row;
    Store(head, false, has_value ? &value : nullptr, nullptr);
    return static_cast<std::size_t>(p - in.data());
  }

  // A number or shared-string cell whose value at `text` is plain digits, for a number with a
  // minus sign and decimals, at most 15 digits in all, followed by `</v></c>`: read in the pass
  // that finds its end and stored as Store would. Returns the bytes from `text` to the end of
  // the cell; 0, storing nothing, for any other cell.
  std::size_t StoreDigits(const TCellHead& head, const char* text, const char* end) {
    if (head.type != TCellType::Number && head.type != TCellType::Shared) return 0;
    if (head.column > TCellStore::kMaxColumn) return 0;
    const char* p = text;
    const bool negative = *p == '-' && head.type == TCellType::Number;
    if (negative) ++p;
    const char* const limit = end - p > 16 ? p + 16 : end;
    std::int64_t digits = 0;
    const char* const first = p;
    for (; p < limit; ++p) {
      const auto digit = static_cast<unsigned>(static_cast<unsigned char>(*p) - '0');
      if (digit > 9) break;
      digits = digits * 10 + digit;
    }
    std::size_t count = static_cast<std::size_t>(p - first);
    std::size_t decimals = 0;
    if (count > 0 && p < limit && *p == '.' && head.type == TCellType::Number) {
      const char* const point = ++p;
      for (; p < limit; ++p) {
        const auto digit = static_cast<unsigned>(static_cast<unsigned char>(*p) - '0');
        if (digit > 9) break;
        digits = digits * 10 + digit;
      }
      decimals = static_cast<std::size_t>(p - point);
      count += decimals;
      if (decimals == 0) return 0;
    }
    if (count == 0 || count > kExactDecimalDigits || end - p < 8 ||
        std::memcmp(p, "</v></c>", 8) != 0)
      return 0;
    if (head.type == TCellType::Shared) {
      if (count > 9) return 0;
      const auto index = static_cast<std::uint32_t>(digits);
      if (index < workbook_.SharedStringCount()) {
        Count();
        cells_.SetString(head.column, head.row, head.format, index);
      }
    } else {
      // The value NumberValue gives for these digits.
      const double magnitude = ExactDecimal(static_cast<std::uint64_t>(digits), decimals);
      Count();
      cells_.SetNumber(head.column, head.row, head.format, negative ? -magnitude : magnitude);
    }
    column_ = head.column;
    row_ = head.row;
    return static_cast<std::size_t>(p + 8 - text);
  }

  // The cell at the start of `in` (after blanks) when it is written plainly: `<c` with no
  // attributes but r, s and t, no references in their values, then `/>`, `></c>` or
  // `><v>text</v></c>` with text free of markup, references and carriage returns. Stores it and
  // returns the bytes it took; 0 for anything else, left to the tokenizer.
  std::size_t ReadPlainCell(std::string_view in) {
    const char* p = in.data();
    const char* const end = p + in.size();
    while (p < end && IsBlank(*p))
      ++p;
    if (end - p < 4 || p[0] != '<' || p[1] != 'c') return 0;
    p += 2;
    std::optional<std::string_view> attributes[3];  // r, s, t
    for (;;) {
      if (p == end) return 0;
      if (*p == '>' || *p == '/') break;
      if (*p != ' ') return 0;
      while (p < end && *p == ' ')
        ++p;
      if (end - p < 3) return 0;
      if (*p == '>' || *p == '/') break;
      const int slot = *p == 'r' ? 0 : *p == 's' ? 1 : *p == 't' ? 2 : -1;
      const char quote = p[2];
      if (slot < 0 || p[1] != '=' || (quote != '"' && quote != '\'')) return 0;
      const char* const value = p + 3;
      const char* const q = FindAny(value, end, quote, '&', '<');
      if (q == end || *q != quote) return 0;
      // The first of a name counts, as in the tokenizer's lookup.
      if (!attributes[slot]) {
        attributes[slot] = std::string_view(value, static_cast<std::size_t>(q - value));
      }
      p = q + 1;
    }
    bool has_value = false;
    std::string_view value;
    if (*p == '/') {
      if (end - p < 2 || p[1] != '>') return 0;
      p += 2;
    } else {
      ++p;
      if (end - p >= 4 && std::memcmp(p, "</c>", 4) == 0) {
        p += 4;
      } else {
        if (end - p < 3 || std::memcmp(p, "<v>", 3) != 0) return 0;
        const char* const text = p + 3;
        const char* const q = FindAny(text, end, '<', '&', '\r');
        if (end - q < 8 || std::memcmp(q, "</v></c>", 8) != 0) return 0;
        value = std::string_view(text, static_cast<std::size_t>(q - text)).substr(0, kMaxCellText);
        has_value = true;
        p = q + 8;
      }
    }
    const TCellHead head = Head(attributes[0], attributes[1], attributes[2]);
    const bool in_array = !arrays_.empty() && InArray(head.column, head.row);
    Store(head, in_array, has_value ? &value : nullptr, nullptr);
    return static_cast<std::size_t>(p - in.data());
  }

  void ReadCell() {
    const std::size_t cell_depth = xml_.Depth();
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
    const TCellHead head = Head(r, s, t);

    value_.clear();
    inline_text_.clear();
    bool has_value = false;
    bool has_inline = false;
    bool has_formula = false;
    std::string* target = nullptr;  // where the text of the current element goes
    std::size_t target_depth = 0;
    std::size_t inline_depth = 0;
    std::size_t phonetic_depth = 0;
    std::size_t run_start = 0;  // where the current run's text begins in inline_text_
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
            run_start = inline_text_.size();
          }
        }
      } else {
        const std::size_t depth = xml_.Depth();
        if (depth == cell_depth) break;
        if (depth == target_depth) {
          // Runs are escaped one by one; the v text is decoded when it is stored.
          if (target == &inline_text_) DecodeExcelEscapes(inline_text_, run_start);
          target = nullptr;
          target_depth = 0;
        }
        if (depth == phonetic_depth) phonetic_depth = 0;
        if (depth == inline_depth) inline_depth = 0;
      }
    }
    if (!arrays_.empty() && !has_formula) has_formula = InArray(head.column, head.row);
    const std::string_view value = value_;
    const std::string_view inline_text = inline_text_;
    Store(head, has_formula, has_value ? &value : nullptr, has_inline ? &inline_text : nullptr);
  }

  // Stores the cell: `value` is the v element's text, `inline_text` the is element's; null when
  // the cell has no such element.
  void Store(const TCellHead& head, bool formula, const std::string_view* value_text,
             const std::string_view* inline_text) {
    const std::uint32_t column = head.column;
    const std::uint32_t row = head.row;
    const std::optional<std::uint32_t> format = head.format;
    const TCellType type = head.type;
    const bool has_value = value_text != nullptr;
    const bool has_inline = inline_text != nullptr;
    const std::string_view value = has_value ? *value_text : std::string_view();
    if (column > TCellStore::kMaxColumn || row > TCellStore::kMaxRow) return;
    if (!has_value && !(type == TCellType::Inline && has_inline)) {
      Count();
      cells_.SetBlank(column, row, format);
      return;
    }
    switch (type) {
      case TCellType::Number: {
        const double number = NumberValue(value);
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
        if (std::from_chars(value.data(), value.data() + value.size(), index).ec != std::errc()) {
          index = 0;
        }
        if (index >= workbook_.SharedStringCount()) return;  // refers to nothing: ignored
        Count();
        // A formula whose cached text went to the shared strings (as some writers do) reads as
        // that text.
        cells_.SetString(column, row, format, index);
        break;
      }
      case TCellType::Str:
      case TCellType::Inline: {
        Count();
        // Inline runs come decoded; a v text is decoded here, only texts with an underscore
        // being copied.
        const std::string_view decoded = has_value ? DecodeExcelEscapes(value, unescaped_) : "";
        const std::string_view text = has_value ? decoded : *inline_text;
        if (formula) {
          // An inline formula result (t="inlineStr") is cached in the is element.
          cells_.SetFormulaString(column, row, format, text);
        } else {
          cells_.SetString(column, row, format, workbook_.AddSharedString(std::string(text)));
        }
        break;
      }
      case TCellType::Boolean:
        Count();
        if (formula) {
          cells_.SetFormulaBoolean(column, row, format, BooleanValue(value));
        } else {
          cells_.SetBoolean(column, row, format, BooleanValue(value));
        }
        break;
      case TCellType::Error: {
        const std::optional<TCellError> code = CellErrorFromText(value);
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
      case TCellType::Date: {
        // An ISO 8601 date-time, kept as the day number it stands for, so the cell format shows
        // it as it does any date; a text that is not one leaves no cell.
        const std::optional<double> days =
            DaySerialFromIso(value, workbook_.DateSystem() == TDateSystem::d1904);
        if (!days) return;
        Count();
        if (formula) {
          cells_.SetFormulaNumber(column, row, format, *days);
        } else {
          cells_.SetNumber(column, row, format, *days);
        }
        break;
      }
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
  // The row digits and closing quote of the last reference the common form read, as the bytes of
  // a word (the mask keeps them, 0 before the first), their count and the row they gave.
  std::uint64_t row_word_ = 0;
  std::uint64_t row_mask_ = 0;
  std::size_t row_size_ = 0;
  std::uint32_t row_of_word_ = 0;
  // The row digits of the last cell reference read whole, and the row they gave.
  char last_digits_[8] = {};
  std::size_t last_digits_size_ = 0;
  std::uint32_t last_digits_row_ = 0;
  std::string value_;
  std::string inline_text_;
  std::string unescaped_;  // the decoded copy of a text value that holds escapes
  std::vector<TRange> arrays_;
};

}  // namespace

void ReadWorksheetPart(TXmlSource& source, TNativeWorkbook& workbook, TNativeSheet& sheet,
                       std::uint64_t& cell_budget) {
  TWorksheetReader(source, workbook, sheet, cell_budget).Run();
}

}  // namespace vellutab
