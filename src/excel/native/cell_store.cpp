#include "excel/native/cell_store.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <utility>

#include <sys/mman.h>

#include "excel/native/round_half_away.h"
#include "platform/error.h"

namespace vellutab {
namespace {

using namespace celllayout;

constexpr std::int64_t kLowest32 = -2147483646;  // the compact range stops two short of INT32_MIN
constexpr std::int64_t kHighest32 = 2147483647;

// Row storage: chunks grow from the first size to the largest by doubling; one row stays below
// the row limit (far beyond 16,384 cells of any kind but long formula texts).
constexpr std::size_t kFirstChunk = 4u << 10;
constexpr std::size_t kLargestChunk = 4u << 20;
// Large chunks are aligned for huge pages: a sheet of a million rows otherwise spends a good part
// of its loading time on page faults.
constexpr std::size_t kHugePage = 2u << 20;
constexpr std::size_t kMaxRowBytes = std::size_t{1} << 30;
// What the row being filled takes beyond its need, so it grows in place a few cells at a time.
constexpr std::size_t kRoomAhead = 256;

struct ErrorEntry {
  TCellError code;
  const char* text;
  int biff;  // -1: no BIFF byte
};

constexpr ErrorEntry kErrors[] = {
    {TCellError::Unknown, "_ERROR_ERROR_", -1},
    {TCellError::Null, "#NULL!", 0x00},
    {TCellError::DivZero, "#DIV/0!", 0x07},
    {TCellError::Value, "#VALUE!", 0x0F},
    {TCellError::Ref, "#REF!", 0x17},
    {TCellError::Name, "#NAME?", 0x1D},
    {TCellError::Num, "#NUM!", 0x24},
    {TCellError::NA, "#N/A", 0x2A},
    {TCellError::GettingData, "#GETTING_DATA", -1},
};

// The tag of a cell stored right after a cell of column `previous` (-1 at the row's start).
[[gnu::always_inline]] inline std::uint8_t TagOf(std::uint8_t code, std::uint16_t column16,
                                                 std::int32_t previous, std::uint16_t format16) {
  const unsigned width = format16 == kNoFormat ? 0 : format16 <= 0xFF ? 1 : 2;
  const unsigned written = column16 == previous + 1 ? 0 : kColumnWritten;
  return static_cast<std::uint8_t>(code | width << kFormatWidthShift | written);
}

// Writes the tag, the column when the tag says so and the format; returns where the payload goes.
[[gnu::always_inline]] inline std::uint8_t* WriteHeader(std::uint8_t* at, std::uint8_t tag,
                                                        std::uint16_t column16,
                                                        std::uint16_t format16) {
  *at++ = tag;
  if ((tag & kColumnWritten) != 0) {
    std::memcpy(at, &column16, 2);
    at += 2;
  }
  if (FormatWidth(tag) == 1) {
    *at++ = static_cast<std::uint8_t>(format16);
  } else if (FormatWidth(tag) == 2) {
    std::memcpy(at, &format16, 2);
    at += 2;
  }
  return at;
}

// Rounds to 12 decimal places exactly as the decimal text would: in long double while the scaled
// value stays an exact integer, through text beyond that.
double RoundTo12(double value) {
  if (std::fabs(value) < 1e7) {
    // Halves away from zero as std::round does, without its library call: the x87 rounding to
    // nearest (ties to even) inline, then a tie it took down moved up. Both steps stay in long
    // double, whose differences here are exact, and switch no rounding mode.
    const long double magnitude = std::fabs(static_cast<long double>(value) * 1e12L);
    long double whole = __builtin_rintl(magnitude);
    if (magnitude - whole == 0.5L) whole += 1;
    return static_cast<double>((std::signbit(value) ? -whole : whole) / 1e12L);
  }
  if (std::fabs(value) >= 1e15) return value;  // no fractional digits left to round
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.12f", value);
  return std::strtod(buffer, nullptr);
}

}  // namespace

const char* CellErrorText(TCellError code) {
  for (const ErrorEntry& e : kErrors) {
    if (e.code == code) return e.text;
  }
  return kErrors[0].text;
}

TCellError CellErrorFromBiff(std::uint8_t byte) {
  for (const ErrorEntry& e : kErrors) {
    if (e.biff == byte) return e.code;
  }
  return TCellError::Unknown;
}

std::optional<TCellError> CellErrorFromText(std::string_view text) {
  for (const ErrorEntry& e : kErrors) {
    if (text == e.text) return e.code;
  }
  return std::nullopt;
}

double TCompactNumber::Value() const {
  switch (Code) {
    case cellcode::kHundredths:
      return static_cast<double>(Integer) / 100;
    case cellcode::kTenThousandths:
      return static_cast<double>(Integer) / 10000;
    case cellcode::kFloat64:
      return Float;
    default:
      return static_cast<double>(Integer);
  }
}

namespace {

// CompactNumber's work, inlined into the setter that runs for every number cell.
[[gnu::always_inline]] inline TCompactNumber Compact(double value) {
  // Whole numbers in the 32-bit range, most numeric cells, need no rounding step.
  if (value != 0 && value >= static_cast<double>(kLowest32) &&
      value <= static_cast<double>(kHighest32) && value == std::trunc(value)) {
    const auto whole = static_cast<std::int64_t>(value);
    const std::uint8_t code = whole >= -128 && whole <= 127       ? cellcode::kInt8
                              : whole >= -32768 && whole <= 32767 ? cellcode::kInt16
                                                                  : cellcode::kInt32;
    return {code, whole, 0};
  }
  if (!std::isfinite(value)) return {cellcode::kFloat64, 0, value};
  const double integer_part = std::trunc(value);
  if (integer_part == 0 && value - integer_part < 1e-8) return {cellcode::kFloat64, 0, value};
  // Values of up to four decimals, most fractional cells, are settled before the costly rounding
  // step: such a value lies 1e-4 or more from any whole number, so rounding it to 12 decimals
  // cannot make it whole, and the steps below would come to the same code.
  if (std::fabs(value) < 2e9) {
    const double scaled = value * 10000;
    const auto d = static_cast<double>(RoundHalfAway(scaled));
    if (std::fabs(scaled - d) < 1e-8) {
      const auto whole = static_cast<std::int64_t>(d);
      if (whole % 10000 != 0) {
        if (whole % 100 == 0 && whole / 100 >= INT32_MIN && whole / 100 <= INT32_MAX) {
          return {cellcode::kHundredths, whole / 100, 0};
        }
        if (whole >= INT32_MIN && whole <= INT32_MAX) return {cellcode::kTenThousandths, whole, 0};
      }
    }
  }
  const double rounded = RoundTo12(value);
  const bool in_range =
      rounded >= static_cast<double>(kLowest32) && rounded <= static_cast<double>(kHighest32);
  if (rounded == std::floor(rounded)) {
    if (in_range) {
      const auto whole = static_cast<std::int64_t>(rounded);
      const std::uint8_t code = whole >= -128 && whole <= 127       ? cellcode::kInt8
                                : whole >= -32768 && whole <= 32767 ? cellcode::kInt16
                                                                    : cellcode::kInt32;
      return {code, whole, 0};
    }
    return {cellcode::kFloat64, 0, rounded};
  }
  if (in_range) {
    const double scaled = value * 10000;
    const auto d = static_cast<double>(RoundHalfAway(scaled));
    if (std::fabs(scaled - d) < 1e-8) {
      const auto whole = static_cast<std::int64_t>(d);
      if (whole % 100 == 0 && whole / 100 >= INT32_MIN && whole / 100 <= INT32_MAX) {
        return {cellcode::kHundredths, whole / 100, 0};
      }
      if (whole >= INT32_MIN && whole <= INT32_MAX) return {cellcode::kTenThousandths, whole, 0};
    }
  }
  return {cellcode::kFloat64, 0, rounded};
}

}  // namespace

TCompactNumber CompactNumber(double value) {
  return Compact(value);
}

TCellStore::TCellStore() = default;
TCellStore::~TCellStore() = default;
TCellStore::TCellStore(TCellStore&& other) noexcept {
  *this = std::move(other);
}

TCellStore& TCellStore::operator=(TCellStore&& other) noexcept {
  if (this == &other) return *this;
  blocks_ = std::move(other.blocks_);
  chunks_ = std::move(other.chunks_);
  chunk_used_ = other.chunk_used_;
  cell_count_ = other.cell_count_;
  // The remembered spans point into blocks that moved (they stay valid for this store only).
  put_row_ = other.put_row_;
  put_span_ = other.put_span_;
  end_span_ = other.end_span_;
  bounds_known_ = other.bounds_known_;
  has_bounds_ = other.has_bounds_;
  bounds_ = other.bounds_;
  hint_row_ = other.hint_row_;
  hint_offset_ = other.hint_offset_;
  hint_column_ = other.hint_column_;
  hint_next_ = other.hint_next_;
  hint_data_ = other.hint_data_;
  hint_size_ = other.hint_size_;
  other.Clear();
  return *this;
}

void TCellStore::Clear() {
  blocks_.clear();
  chunks_.clear();
  chunk_used_ = 0;
  cell_count_ = 0;
  put_row_ = kNoRow;
  put_span_ = nullptr;
  end_span_ = nullptr;
  hint_row_ = kNoRow;
  bounds_known_ = true;
  has_bounds_ = false;
}

std::size_t TCellStore::CellSize(const std::uint8_t* cell) {
  // A table instead of a switch: rows mix codes from cell to cell, and every lookup and scan
  // steps through here, where a jump table's indirect branch would often be mispredicted.
  const std::uint8_t size = kCellSizes[cell[0]];
  if (size != kSizeOther) return size;
  if (Code(cell[0]) == cellcode::kFormulaString && FormatWidth(cell[0]) != 3) {
    return HeaderSize(cell[0]) + 4 + Load<std::uint32_t>(cell + HeaderSize(cell[0]));
  }
  throw Error("Invalid XLate code");
}

void TCellStore::InvalidCode() {
  throw Error("Invalid XLate code");
}

TCell TCellStore::Decode(const std::uint8_t* p, std::uint32_t column, std::uint32_t row) {
  TCell cell;
  DecodeInto(p, column, row, cell);
  return cell;
}

void TCellStore::ChunkFree::operator()(std::uint8_t* bytes) const {
  std::free(bytes);
}

TCellStore::Chunk TCellStore::NewChunk(std::size_t size) {
  void* bytes = nullptr;
  if (size >= kHugePage) {
    size = (size + kHugePage - 1) / kHugePage * kHugePage;
    bytes = std::aligned_alloc(kHugePage, size);
    if (bytes != nullptr) madvise(bytes, size, MADV_HUGEPAGE);  // only advice: failure is fine
  } else {
    bytes = std::malloc(size);
  }
  if (bytes == nullptr) throw std::bad_alloc();
  return Chunk{std::unique_ptr<std::uint8_t, ChunkFree>(static_cast<std::uint8_t*>(bytes)), size};
}

TCellStore::RowSpan& TCellStore::RowFor(std::uint32_t row) {
  const std::size_t block = row / kBlockRows;
  if (blocks_.size() <= block) blocks_.resize(block + 1);
  if (!blocks_[block]) blocks_[block] = std::make_unique<Block>();
  return blocks_[block]->rows[row % kBlockRows];
}

bool TCellStore::AtEnd(const RowSpan& span) const {
  return span.capacity > 0 && span.chunk + 1 == chunks_.size() &&
         span.offset + span.capacity == chunk_used_;
}

void TCellStore::Reserve(RowSpan& span, std::size_t extra) {
  const std::size_t need = span.size + extra;
  if (need <= span.capacity) return;
  if (need > kMaxRowBytes) throw Error("A row holds more data than the reader accepts");
  // Cells mostly arrive row after row, left to right: the row being filled is the last thing in
  // the last chunk and simply takes the bytes after it, some more than it needs at once.
  if (AtEnd(span) && span.offset + need <= chunks_.back().capacity) {
    const std::size_t room = std::min(need + kRoomAhead, chunks_.back().capacity - span.offset);
    span.capacity = static_cast<std::uint32_t>(room);
    chunk_used_ = span.offset + room;
    return;
  }
  // The row that ended the chunk gives back the room it took ahead.
  if (end_span_ != nullptr && AtEnd(*end_span_)) {
    end_span_->capacity = end_span_->size;
    chunk_used_ = end_span_->offset + end_span_->size;
  }
  // A new row goes to the end; any other row moves there with room to spare, so filling rows
  // out of order moves each one only a few times. Its old bytes are left unused.
  const std::size_t capacity = span.capacity == 0 ? need + kRoomAhead : need * 2;
  if (chunks_.empty() || chunk_used_ + capacity > chunks_.back().capacity) {
    // Chunks start small, for the many tiny sheets, and double up to a fixed size.
    const std::size_t next =
        chunks_.empty() ? kFirstChunk : std::min(chunks_.back().capacity * 2, kLargestChunk);
    const std::size_t size = std::max(next, capacity);
    chunks_.push_back(NewChunk(size));
    chunk_used_ = 0;
  }
  std::uint8_t* target = chunks_.back().bytes.get() + chunk_used_;
  if (span.size > 0) std::memcpy(target, Data(span), span.size);
  span.chunk = static_cast<std::uint32_t>(chunks_.size() - 1);
  span.offset = static_cast<std::uint32_t>(chunk_used_);
  span.capacity = static_cast<std::uint32_t>(capacity);
  chunk_used_ += capacity;
  end_span_ = &span;
}

// Inlined into the setters: it runs for every cell stored.
[[gnu::always_inline]] inline void TCellStore::Widen(std::uint32_t column, std::uint32_t row) {
  if (!has_bounds_) {
    bounds_ = {column, row, column, row};
    has_bounds_ = true;
    return;
  }
  // Tests rather than min and max: the bounds rarely move, and a store only when they do.
  if (column < bounds_.first_column) bounds_.first_column = column;
  if (column > bounds_.last_column) bounds_.last_column = column;
  if (row < bounds_.first_row) bounds_.first_row = row;
  if (row > bounds_.last_row) bounds_.last_row = row;
}

[[gnu::always_inline]] inline void TCellStore::Put(std::uint32_t column, std::uint32_t row,
                                                   std::optional<std::uint32_t> format,
                                                   std::uint8_t code, const void* payload,
                                                   std::size_t size) {
  // Kept small so the setters take it in with their constant payload sizes: this runs once per
  // cell of every sheet.
  if (column > kMaxColumn || row > kMaxRow) return;
  // Consecutive cells mostly share their row: its span is looked up once.
  if (row != put_row_) {
    put_span_ = &RowFor(row);
    put_row_ = row;
  }
  RowSpan& span = *put_span_;
  hint_row_ = kNoRow;
  const auto column16 = static_cast<std::uint16_t>(column);
  const std::uint16_t format16 =
      format && *format < kNoFormat ? static_cast<std::uint16_t>(*format) : kNoFormat;
  // Cells mostly arrive left to right: append unless a cell at or right of the column exists.
  if (span.last_column >= static_cast<std::int32_t>(column)) {
    Insert(span, row, column16, format16, code, payload, size);
    return;
  }
  const std::uint8_t tag = TagOf(code, column16, span.last_column, format16);
  const std::size_t cell_size = HeaderSize(tag) + size;
  if (span.size + cell_size > span.capacity) Reserve(span, cell_size);
  std::uint8_t* at = WriteHeader(Data(span) + span.size, tag, column16, format16);
  if (size > 0) std::memcpy(at, payload, size);
  span.size += static_cast<std::uint32_t>(cell_size);
  span.last_column = static_cast<std::int32_t>(column);
  ++cell_count_;
  if (code != cellcode::kBlank) Widen(column, row);
}

void TCellStore::Insert(RowSpan& span, std::uint32_t row, std::uint16_t column16,
                        std::uint16_t format16, std::uint8_t code, const void* payload,
                        std::size_t size) {
  // The caller knows a cell at or right of the column exists: this finds it.
  const std::uint8_t* data = Data(span);
  std::size_t at = span.size;
  std::size_t replace = 0;
  std::int32_t previous = -1;  // the column of the cell before `at`
  for (std::size_t offset = 0; offset < span.size;) {
    const std::uint32_t existing = ColumnOf(data + offset, previous);
    const std::size_t existing_size = CellSize(data + offset);
    if (existing >= column16) {
      at = offset;
      if (existing == column16) replace = existing_size;
      break;
    }
    previous = static_cast<std::int32_t>(existing);
    offset += existing_size;
  }
  // The cell that follows keeps its bytes: when nothing is replaced it lies more than one column
  // right of `previous`, so its column is written out already.
  const std::uint8_t tag = TagOf(code, column16, previous, format16);
  const std::size_t cell_size = HeaderSize(tag) + size;
  if (replace == 0) ++cell_count_;
  // A replaced cell may have been what set the bounds: they are found again by a scan.
  if (replace > 0) bounds_known_ = false;
  if (code != cellcode::kBlank) Widen(column16, row);
  if (cell_size > replace) Reserve(span, cell_size - replace);
  std::uint8_t* bytes = Data(span);
  std::memmove(bytes + at + cell_size, bytes + at + replace, span.size - at - replace);
  std::uint8_t* into = WriteHeader(bytes + at, tag, column16, format16);
  if (size > 0) std::memcpy(into, payload, size);
  span.size = static_cast<std::uint32_t>(span.size - replace + cell_size);
}

void TCellStore::SetBlank(std::uint32_t column, std::uint32_t row,
                          std::optional<std::uint32_t> format) {
  Put(column, row, format, cellcode::kBlank, nullptr, 0);
}

void TCellStore::SetNumber(std::uint32_t column, std::uint32_t row,
                           std::optional<std::uint32_t> format, double value) {
  const TCompactNumber compact = Compact(value);
  switch (compact.Code) {
    case cellcode::kInt8: {
      const auto v = static_cast<std::int8_t>(compact.Integer);
      Put(column, row, format, compact.Code, &v, sizeof v);
      break;
    }
    case cellcode::kInt16: {
      const auto v = static_cast<std::int16_t>(compact.Integer);
      Put(column, row, format, compact.Code, &v, sizeof v);
      break;
    }
    case cellcode::kFloat64:
      Put(column, row, format, compact.Code, &compact.Float, sizeof compact.Float);
      break;
    default: {
      const auto v = static_cast<std::int32_t>(compact.Integer);
      Put(column, row, format, compact.Code, &v, sizeof v);
      break;
    }
  }
}

void TCellStore::SetString(std::uint32_t column, std::uint32_t row,
                           std::optional<std::uint32_t> format, std::uint32_t string_index) {
  if (string_index <= 0xFFFF) {
    const auto v = static_cast<std::uint16_t>(string_index);
    Put(column, row, format, cellcode::kString16, &v, sizeof v);
  } else {
    Put(column, row, format, cellcode::kString32, &string_index, sizeof string_index);
  }
}

void TCellStore::SetBoolean(std::uint32_t column, std::uint32_t row,
                            std::optional<std::uint32_t> format, bool value) {
  const std::uint8_t v = value ? 1 : 0;
  Put(column, row, format, cellcode::kBoolean, &v, 1);
}

void TCellStore::SetError(std::uint32_t column, std::uint32_t row,
                          std::optional<std::uint32_t> format, TCellError code) {
  const auto v = static_cast<std::uint8_t>(code);
  Put(column, row, format, cellcode::kError, &v, 1);
}

void TCellStore::SetFormulaNumber(std::uint32_t column, std::uint32_t row,
                                  std::optional<std::uint32_t> format, double value) {
  Put(column, row, format, cellcode::kFormulaNumber, &value, sizeof value);
}

void TCellStore::SetFormulaString(std::uint32_t column, std::uint32_t row,
                                  std::optional<std::uint32_t> format, std::string_view text) {
  std::vector<std::uint8_t> payload(4 + text.size());
  const auto length = static_cast<std::uint32_t>(text.size());
  std::memcpy(payload.data(), &length, 4);
  if (!text.empty()) std::memcpy(payload.data() + 4, text.data(), text.size());
  Put(column, row, format, cellcode::kFormulaString, payload.data(), payload.size());
}

void TCellStore::SetFormulaBoolean(std::uint32_t column, std::uint32_t row,
                                   std::optional<std::uint32_t> format, bool value) {
  const std::uint8_t v = value ? 1 : 0;
  Put(column, row, format, cellcode::kFormulaBoolean, &v, 1);
}

void TCellStore::SetFormulaError(std::uint32_t column, std::uint32_t row,
                                 std::optional<std::uint32_t> format, TCellError code) {
  const auto v = static_cast<std::uint8_t>(code);
  Put(column, row, format, cellcode::kFormulaError, &v, 1);
}

bool TCellStore::NonBlankBounds(std::uint32_t& first_column, std::uint32_t& first_row,
                                std::uint32_t& last_column, std::uint32_t& last_row) const {
  if (bounds_known_) {
    if (!has_bounds_) return false;
    first_column = bounds_.first_column;
    first_row = bounds_.first_row;
    last_column = bounds_.last_column;
    last_row = bounds_.last_row;
    return true;
  }
  bool found = false;
  for (std::size_t b = 0; b < blocks_.size(); ++b) {
    if (!blocks_[b]) continue;
    for (std::size_t slot = 0; slot < kBlockRows; ++slot) {
      const RowSpan& span = blocks_[b]->rows[slot];
      const std::uint8_t* data = span.size == 0 ? nullptr : Data(span);
      // Columns ascend within the row.
      std::int32_t previous = -1;
      for (std::size_t offset = 0; offset < span.size; offset += CellSize(data + offset)) {
        const std::uint32_t column = ColumnOf(data + offset, previous);
        previous = static_cast<std::int32_t>(column);
        if (Code(data[offset]) == cellcode::kBlank) continue;
        const auto row = static_cast<std::uint32_t>(b * kBlockRows + slot);
        if (!found) {
          first_row = row;
          first_column = last_column = column;
          found = true;
        }
        last_row = row;
        first_column = std::min(first_column, column);
        last_column = std::max(last_column, column);
      }
    }
  }
  return found;
}

}  // namespace vellutab
