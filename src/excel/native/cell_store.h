#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "excel/native/cell_codes.h"
#include "excel/native/cell_layout.h"

namespace vellutab {

enum class TCellKind : std::uint8_t {
  Blank,
  Number,
  String,
  Boolean,
  Error,
  FormulaNumber,
  FormulaString,
  FormulaBoolean,
  FormulaError,
};

// Error codes of error cells, and their texts.
enum class TCellError : std::uint8_t {
  Unknown = 0,  // "_ERROR_ERROR_"
  Null = 1,
  DivZero = 2,
  Value = 3,
  Ref = 4,
  Name = 5,
  Num = 6,
  NA = 7,
  GettingData = 8,
};
const char* CellErrorText(TCellError code);
// The code of a BIFF error byte (0x07 is #DIV/0! ...); Unknown for any other byte.
TCellError CellErrorFromBiff(std::uint8_t byte);
// The code of an error text such as "#N/A"; nothing when the text is not one of them.
std::optional<TCellError> CellErrorFromText(std::string_view text);

// A number in its most compact exact storage code (8-bit, 16-bit, 32-bit integer, hundredths,
// ten-thousandths, or a double rounded to 12 decimals) and the value read back from it.
struct TCompactNumber {
  std::uint8_t Code;
  std::int64_t Integer;  // codes 2 to 6
  double Float;          // code 8
  double Value() const;
};
TCompactNumber CompactNumber(double value);

// One stored cell as a lookup returns it; Text points into the store and stays valid until the
// store changes.
struct TCell {
  std::uint32_t Column = 0;
  std::uint32_t Row = 0;
  TCellKind Kind = TCellKind::Blank;
  std::optional<std::uint32_t> Format;  // cell-format (XF) index
  double Number = 0;                    // Number, FormulaNumber
  std::uint32_t StringIndex = 0;        // String: index into the shared strings
  bool Boolean = false;                 // Boolean, FormulaBoolean
  TCellError Error = TCellError::Unknown;
  std::string_view Text;  // FormulaString
};

// The cells of one sheet: rows in blocks of 256 (block = row / 256, slot = row % 256), each row a
// packed byte run of its cells in ascending column order, the runs of all rows laid out one after
// another in large chunks. No per-cell or per-row allocations exist. Cells outside columns
// 0..16383 or rows 0..1048575 are ignored. A cell set twice keeps the later content.
class TCellStore {
 public:
  static constexpr std::uint32_t kMaxColumn = 16383;
  static constexpr std::uint32_t kMaxRow = 1048575;

  TCellStore();
  ~TCellStore();
  TCellStore(TCellStore&&) noexcept;
  TCellStore& operator=(TCellStore&&) noexcept;

  void Clear();

  void SetBlank(std::uint32_t column, std::uint32_t row, std::optional<std::uint32_t> format);
  void SetNumber(std::uint32_t column, std::uint32_t row, std::optional<std::uint32_t> format,
                 double value);
  void SetString(std::uint32_t column, std::uint32_t row, std::optional<std::uint32_t> format,
                 std::uint32_t string_index);
  void SetBoolean(std::uint32_t column, std::uint32_t row, std::optional<std::uint32_t> format,
                  bool value);
  void SetError(std::uint32_t column, std::uint32_t row, std::optional<std::uint32_t> format,
                TCellError code);
  void SetFormulaNumber(std::uint32_t column, std::uint32_t row,
                        std::optional<std::uint32_t> format, double value);
  void SetFormulaString(std::uint32_t column, std::uint32_t row,
                        std::optional<std::uint32_t> format, std::string_view text);
  void SetFormulaBoolean(std::uint32_t column, std::uint32_t row,
                         std::optional<std::uint32_t> format, bool value);
  void SetFormulaError(std::uint32_t column, std::uint32_t row, std::optional<std::uint32_t> format,
                       TCellError code);

  // The cell at (column, row), or nothing. Reading a row left to right costs one step per cell.
  std::optional<TCell> Find(std::uint32_t column, std::uint32_t row) const;
  // The same into `cell`, false when there is none: for the per-cell readers, which so avoid
  // copying the cell through the optional.
  bool Find(std::uint32_t column, std::uint32_t row, TCell& cell) const;

  // Visits every cell, rows ascending and columns ascending within a row.
  template <typename Visitor>
  void ForEach(Visitor&& visit) const {
    for (std::size_t b = 0; b < blocks_.size(); ++b) {
      if (!blocks_[b]) continue;
      for (std::size_t slot = 0; slot < kBlockRows; ++slot) {
        VisitRow(blocks_[b]->rows[slot], static_cast<std::uint32_t>(b * kBlockRows + slot),
                 kMaxColumn, visit);
      }
    }
  }

  // Visits the cells of `row` left to right up to `last_column`. Unlike Find it keeps no lookup
  // state, so another thread may read rows this way while nothing stores cells.
  template <typename Visitor>
  void ForEachInRow(std::uint32_t row, std::uint32_t last_column, Visitor&& visit) const {
    const std::size_t block = row / kBlockRows;
    if (block >= blocks_.size() || !blocks_[block]) return;
    VisitRow(blocks_[block]->rows[row % kBlockRows], row, last_column, visit);
  }

  std::size_t CellCount() const { return cell_count_; }

  // The smallest range holding every non-blank cell; false when there is none.
  bool NonBlankBounds(std::uint32_t& first_column, std::uint32_t& first_row,
                      std::uint32_t& last_column, std::uint32_t& last_row) const;

 private:
  static constexpr std::size_t kBlockRows = 256;
  // Where one row's cells live: `size` bytes used of `capacity` reserved at `offset` in a chunk.
  // A row without cells has size 0.
  struct RowSpan {
    std::uint32_t chunk = 0;
    std::uint32_t offset = 0;
    std::uint32_t size = 0;
    std::uint32_t capacity = 0;
    std::int32_t last_column = -1;  // the rightmost column stored, -1 = none
  };
  struct Block {
    std::array<RowSpan, kBlockRows> rows;
  };
  struct ChunkFree {
    void operator()(std::uint8_t* bytes) const;
  };
  struct Chunk {
    std::unique_ptr<std::uint8_t, ChunkFree> bytes;
    std::size_t capacity;
  };
  static Chunk NewChunk(std::size_t size);

  void Put(std::uint32_t column, std::uint32_t row, std::optional<std::uint32_t> format,
           std::uint8_t code, const void* payload, std::size_t size);
  // Takes a non-blank cell into the known bounds.
  void Widen(std::uint32_t column, std::uint32_t row);
  // Puts a cell left of the row's last one, or in its place.
  void Insert(RowSpan& span, std::uint32_t row, std::uint16_t column16, std::uint16_t format16,
              std::uint8_t code, const void* payload, std::size_t size);
  // The span of `row`, its block created when absent.
  RowSpan& RowFor(std::uint32_t row);
  // True when the row's reserved bytes end the last chunk.
  bool AtEnd(const RowSpan& span) const;
  // Makes room for `extra` more bytes in the row, moving it when it cannot grow where it is.
  void Reserve(RowSpan& span, std::size_t extra);
  std::uint8_t* Data(const RowSpan& span) const {
    return chunks_[span.chunk].bytes.get() + span.offset;
  }
  static std::size_t CellSize(const std::uint8_t* cell);
  // Raises the error of a storage code that does not exist.
  [[noreturn]] static void InvalidCode();
  static TCell Decode(const std::uint8_t* cell, std::uint32_t column, std::uint32_t row);
  static void DecodeInto(const std::uint8_t* stored, std::uint32_t column, std::uint32_t row,
                         TCell& cell);
  // Visits the cells of `span`, row `row`, left to right up to `last_column`.
  template <typename Visitor>
  void VisitRow(const RowSpan& span, std::uint32_t row, std::uint32_t last_column,
                Visitor& visit) const {
    if (span.size == 0) return;
    const std::uint8_t* data = Data(span);
    std::int32_t previous = -1;
    TCell cell;
    for (std::size_t offset = 0; offset < span.size;) {
      const std::uint32_t column = celllayout::ColumnOf(data + offset, previous);
      if (column > last_column) return;
      DecodeInto(data + offset, column, row, cell);
      visit(cell);
      previous = static_cast<std::int32_t>(column);
      offset += CellSize(data + offset);
    }
  }
  // The stored cell at (column, row); null when there is none.
  const std::uint8_t* Locate(std::uint32_t column, std::uint32_t row) const;

  std::vector<std::unique_ptr<Block>> blocks_;
  std::vector<Chunk> chunks_;
  std::size_t chunk_used_ = 0;   // bytes handed out of the last chunk
  RowSpan* end_span_ = nullptr;  // the row last placed at the end of the last chunk
  std::size_t cell_count_ = 0;
  // The row of the last cell stored and its span (blocks never move).
  static constexpr std::uint32_t kNoRow = 0xFFFFFFFF;
  std::uint32_t put_row_ = kNoRow;
  RowSpan* put_span_ = nullptr;
  // The range of the non-blank cells, widened as they are stored; a replaced cell makes it
  // unknown until a scan.
  struct Bounds {
    std::uint32_t first_column, first_row, last_column, last_row;
  };
  bool bounds_known_ = true;
  bool has_bounds_ = false;
  Bounds bounds_{};
  // Where the last lookup ended, so reading a row cell by cell does not rescan it.
  mutable std::uint32_t hint_row_ = kNoRow;
  mutable std::size_t hint_offset_ = 0;
  mutable std::uint32_t hint_column_ = 0;
  mutable std::size_t hint_next_ = 0;                // the offset of the cell after it
  mutable const std::uint8_t* hint_data_ = nullptr;  // the row's bytes and their count
  mutable std::size_t hint_size_ = 0;
};

// Inline with the lookups: every cell a reader asks for is decoded here.
inline void TCellStore::DecodeInto(const std::uint8_t* p, std::uint32_t column, std::uint32_t row,
                                   TCell& cell) {
  cell = TCell{};
  cell.Column = column;
  cell.Row = row;
  const std::uint8_t tag = p[0];
  const std::uint8_t* payload = p + celllayout::HeaderSize(tag);
  if (celllayout::FormatWidth(tag) == 1) cell.Format = payload[-1];
  if (celllayout::FormatWidth(tag) == 2) cell.Format = celllayout::Load<std::uint16_t>(payload - 2);
  switch (celllayout::Code(tag)) {
    case cellcode::kBlank:
      cell.Kind = TCellKind::Blank;
      break;
    case cellcode::kInt8:
      cell.Kind = TCellKind::Number;
      cell.Number = static_cast<std::int8_t>(payload[0]);
      break;
    case cellcode::kInt16:
      cell.Kind = TCellKind::Number;
      cell.Number = celllayout::Load<std::int16_t>(payload);
      break;
    case cellcode::kInt32:
      cell.Kind = TCellKind::Number;
      cell.Number = celllayout::Load<std::int32_t>(payload);
      break;
    case cellcode::kHundredths:
      cell.Kind = TCellKind::Number;
      cell.Number = celllayout::Load<std::int32_t>(payload) / 100.0;
      break;
    case cellcode::kTenThousandths:
      cell.Kind = TCellKind::Number;
      cell.Number = celllayout::Load<std::int32_t>(payload) / 10000.0;
      break;
    case cellcode::kFloat32:
      cell.Kind = TCellKind::Number;
      cell.Number = celllayout::Load<float>(payload);
      break;
    case cellcode::kFloat64:
      cell.Kind = TCellKind::Number;
      cell.Number = celllayout::Load<double>(payload);
      break;
    case cellcode::kString16:
      cell.Kind = TCellKind::String;
      cell.StringIndex = celllayout::Load<std::uint16_t>(payload);
      break;
    case cellcode::kString32:
      cell.Kind = TCellKind::String;
      cell.StringIndex = celllayout::Load<std::uint32_t>(payload);
      break;
    case cellcode::kBoolean:
    case cellcode::kFormulaBoolean:
      cell.Kind = celllayout::Code(tag) == cellcode::kBoolean ? TCellKind::Boolean
                                                              : TCellKind::FormulaBoolean;
      cell.Boolean = payload[0] == 1;
      break;
    case cellcode::kError:
    case cellcode::kFormulaError:
      cell.Kind =
          celllayout::Code(tag) == cellcode::kError ? TCellKind::Error : TCellKind::FormulaError;
      cell.Error = static_cast<TCellError>(payload[0]);
      break;
    case cellcode::kFormulaNumber:
      cell.Kind = TCellKind::FormulaNumber;
      cell.Number = celllayout::Load<double>(payload);
      break;
    case cellcode::kFormulaString:
      cell.Kind = TCellKind::FormulaString;
      cell.Text = std::string_view(reinterpret_cast<const char*>(payload + 4),
                                   celllayout::Load<std::uint32_t>(payload));
      break;
    default:
      InvalidCode();
  }
}

// Inline with the lookups: it runs for every cell a reader asks for.
inline const std::uint8_t* TCellStore::Locate(std::uint32_t column, std::uint32_t row) const {
  const std::uint8_t* data = nullptr;
  std::size_t size = 0;
  std::size_t offset = 0;
  std::int32_t previous = -1;
  if (hint_row_ == row) {
    // A row is mostly read left to right: its bytes are known, and the cell after the last one
    // found comes first (or that one itself, read again), else the row from its start.
    data = hint_data_;
    size = hint_size_;
    if (hint_column_ == column) return data + hint_offset_;
    if (hint_column_ < column) {
      offset = hint_next_;
      previous = static_cast<std::int32_t>(hint_column_);
    }
  } else {
    const std::size_t block = row / kBlockRows;
    if (block >= blocks_.size() || !blocks_[block]) return nullptr;
    const RowSpan& span = blocks_[block]->rows[row % kBlockRows];
    if (span.size == 0) return nullptr;
    data = Data(span);
    size = span.size;
  }
  while (offset < size) {
    const std::uint32_t existing = celllayout::ColumnOf(data + offset, previous);
    if (existing > column) break;
    // The size table inline; only a formula text takes the call.
    std::size_t cell_size = celllayout::kCellSizes[data[offset]];
    if (cell_size == celllayout::kSizeOther) cell_size = CellSize(data + offset);
    if (existing == column) {
      hint_row_ = row;
      hint_data_ = data;
      hint_size_ = size;
      hint_offset_ = offset;
      hint_next_ = offset + cell_size;
      hint_column_ = column;
      return data + offset;
    }
    previous = static_cast<std::int32_t>(existing);
    offset += cell_size;
  }
  return nullptr;
}

inline std::optional<TCell> TCellStore::Find(std::uint32_t column, std::uint32_t row) const {
  const std::uint8_t* stored = Locate(column, row);
  if (stored == nullptr) return std::nullopt;
  return Decode(stored, column, row);
}

inline bool TCellStore::Find(std::uint32_t column, std::uint32_t row, TCell& cell) const {
  const std::uint8_t* stored = Locate(column, row);
  if (stored == nullptr) return false;
  DecodeInto(stored, column, row, cell);
  return true;
}

}  // namespace vellutab
