#include "accessdb/storage/index_reader.h"

#include <algorithm>
#include <bit>
#include <unordered_set>
#include <utility>

#include "accessdb/collation/text_key.h"
#include "accessdb/storage/byte_reader.h"
#include "accessdb/storage/index_page.h"
#include "platform/error.h"

namespace vellutab::accessdb {

namespace {

// B-trees of real files are a few levels deep; more means a loop between node pages.
constexpr int kMaxDepth = 32;

RowPointer EntryRow(std::span<const std::uint8_t> entry, std::size_t pointer_offset,
                    PageNumber page) {
  ByteReader reader(entry, page);
  return {reader.BigEndian(pointer_offset, 3), reader.U8(pointer_offset + 3)};
}

PageRef IndexPage(PageCache& cache, PageNumber number, PageNumber table_page) {
  PageRef page = cache.Get(number);
  std::uint8_t type = page->Type();
  if (type != static_cast<std::uint8_t>(PageType::kIndexNode) &&
      type != static_cast<std::uint8_t>(PageType::kIndexLeaf)) {
    ThrowDamaged("an index pointer leads to a page that is not an index page", number);
  }
  if (ByteReader(page->Bytes(), number).U32(4) != table_page) {
    ThrowDamaged("an index page belongs to another table", number);
  }
  return page;
}

// Node entry `entry` of page `page` as its key and the child page it points to. Raises the
// damaged-file error when it is too short to hold the pointers.
std::pair<std::span<const std::uint8_t>, PageNumber> SplitNodeEntry(
    std::span<const std::uint8_t> entry, PageNumber page) {
  if (entry.size() < kNodePointerSize) ThrowDamaged("an index node entry is too short", page);
  return {entry.first(entry.size() - kNodePointerSize),
          ByteReader(entry, page).BigEndian(entry.size() - 4, 4)};
}

// True when entry (`key`, `row`) comes after `a` in index order.
bool ComesAfter(const IndexEntry& a, std::span<const std::uint8_t> key, RowPointer row) {
  if (const int order = CompareEntryBytes(a.key, key); order != 0) return order < 0;
  if (a.row.page != row.page) return a.row.page < row.page;
  return a.row.row < row.row;
}

}  // namespace

namespace {

// The leaf where a walk starts: the leftmost one when `start` is empty, otherwise the first leaf
// that can hold a key not less than `start`. A node entry repeats its child's last key, so the
// first child whose last key is not less than `start` is the one to enter; past every entry the
// rightmost child, kept in the tail field, remains.
PageRef DescendTo(PageCache& cache, const TableDefinition& table, const RealIndexDefinition& index,
                  std::span<const std::uint8_t> start) {
  PageRef page = IndexPage(cache, index.root_page, table.page);
  for (int depth = 0; page->Type() == static_cast<std::uint8_t>(PageType::kIndexNode); ++depth) {
    if (depth >= kMaxDepth) ThrowDamaged("index node pages form a loop", page->number);
    PageNumber child = ByteReader(page->Bytes(), page->number).U32(kIndexTailPageOffset);
    // A page without prefix compression is searched by halving its entries in place.
    if (IndexEndMarks marks; marks.Read(*page)) {
      const std::size_t found = marks.LowerBound(*page, start, kNodePointerSize);
      if (found < marks.UsedEnd()) {
        const auto entry = page->Bytes().subspan(found, marks.EndOf(found) - found);
        child = SplitNodeEntry(entry, page->number).second;
      }
      page = IndexPage(cache, child, table.page);
      continue;
    }
    IndexEntryReader node(*page);
    for (std::size_t i = 0; i < node.Count(); ++i) {
      const auto [key, entry_child] = SplitNodeEntry(node.Entry(i), page->number);
      if (start.empty() ||
          !std::lexicographical_compare(key.begin(), key.end(), start.begin(), start.end())) {
        child = entry_child;
        break;
      }
    }
    page = IndexPage(cache, child, table.page);
  }
  return page;
}

}  // namespace

IndexCursor::IndexCursor(PageCache& cache, const TableDefinition& table,
                         const RealIndexDefinition& index)
    : cache_(cache), table_(table), index_(index) {}

void IndexCursor::Seek(std::span<const std::uint8_t> start) {
  start_.assign(start.begin(), start.end());
  visited_.clear();
  have_current_ = false;
  LoadLeaf(DescendTo(cache_, table_, index_, start));
  if (start_.empty()) return;
  // The first entry of the leaf not less than the seek key, found by halving: a lookup reads a
  // few entries of the leaf, not all of them (Next checks the order from there on).
  if (!entries_) {
    next_ = marks_.LowerBound(*page_, start_, kLeafPointerSize);
    return;
  }
  std::size_t low = 0;
  std::size_t high = entries_->Count();
  while (low < high) {
    const std::size_t middle = low + (high - low) / 2;
    const std::span<const std::uint8_t> bytes = entries_->Entry(middle);
    if (bytes.size() < kLeafPointerSize) {
      ThrowDamaged("an index leaf entry is too short", page_->number);
    }
    if (CompareEntryBytes(bytes.first(bytes.size() - kLeafPointerSize), start_) < 0) {
      low = middle + 1;
    } else {
      high = middle;
    }
  }
  next_ = low;
}

void IndexCursor::LoadLeaf(PageRef page) {
  if (!visited_.insert(page->number).second) {
    ThrowDamaged("index leaf pages form a loop", page->number);
  }
  if (page->Type() != static_cast<std::uint8_t>(PageType::kIndexLeaf)) {
    ThrowDamaged("the index leaf chain reaches a node page", page->number);
  }
  page_ = std::move(page);
  if (marks_.Read(*page_)) {
    entries_.reset();
    next_ = kIndexEntriesOffset;
  } else {
    entries_.emplace(*page_);
    next_ = 0;
  }
}

std::optional<std::span<const std::uint8_t>> IndexCursor::NextOnLeaf() {
  if (!entries_) {
    if (next_ >= marks_.UsedEnd()) return std::nullopt;
    const std::size_t start = next_;
    next_ = marks_.EndOf(start);
    return page_->Bytes().subspan(start, next_ - start);
  }
  if (next_ >= entries_->Count()) return std::nullopt;
  return entries_->Entry(next_++);
}

bool IndexCursor::Next() {
  while (page_) {
    while (const auto entry = NextOnLeaf()) {
      const std::span<const std::uint8_t> bytes = *entry;
      if (bytes.size() < kLeafPointerSize) {
        ThrowDamaged("an index leaf entry is too short", page_->number);
      }
      const RowPointer row = EntryRow(bytes, bytes.size() - kLeafPointerSize, page_->number);
      const auto key = bytes.first(bytes.size() - kLeafPointerSize);
      if (have_current_ && !ComesAfter(current_, key, row)) {
        ThrowDamaged("index entries are out of order", page_->number);
      }
      current_.key.assign(key.begin(), key.end());
      current_.row = row;
      have_current_ = true;
      // Entries before the seek key are passed over, still checked for order.
      if (!std::lexicographical_compare(current_.key.begin(), current_.key.end(), start_.begin(),
                                        start_.end())) {
        return true;
      }
    }
    PageNumber next = ByteReader(page_->Bytes(), page_->number).U32(kIndexNextPageOffset);
    if (next == 0) {
      page_.reset();
      return false;
    }
    LoadLeaf(IndexPage(cache_, next, table_.page));
  }
  return false;
}

void WalkIndex(PageCache& cache, const TableDefinition& table, const RealIndexDefinition& index,
               const std::function<bool(const IndexEntry&)>& visit) {
  WalkIndexFrom(cache, table, index, {}, visit);
}

void WalkIndexFrom(PageCache& cache, const TableDefinition& table, const RealIndexDefinition& index,
                   std::span<const std::uint8_t> start,
                   const std::function<bool(const IndexEntry&)>& visit) {
  IndexCursor cursor(cache, table, index);
  cursor.Seek(start);
  while (cursor.Next()) {
    if (!visit(cursor.Entry())) return;
  }
}

namespace {

class KeyReader {
 public:
  KeyReader(std::span<const std::uint8_t> key, PageNumber page) : reader_(key, page) {}

  std::size_t Remaining() const { return reader_.Size() - offset_; }
  bool AtEnd() const { return offset_ >= reader_.Size(); }
  std::vector<std::uint8_t> Take(std::size_t count, bool invert) {
    auto bytes = reader_.Bytes(offset_, count);
    offset_ += count;
    std::vector<std::uint8_t> out(bytes.begin(), bytes.end());
    if (invert) {
      for (auto& b : out)
        b = static_cast<std::uint8_t>(~b);
    }
    return out;
  }
  std::uint8_t TakeByte() { return reader_.U8(offset_++); }
  std::uint8_t PeekByte() const { return reader_.U8(offset_); }
  // Bytes up to and including the next `last`, or the rest of the key.
  std::vector<std::uint8_t> TakeThrough(std::uint8_t last) {
    std::size_t end = offset_;
    while (end < reader_.Size() && reader_.U8(end) != last)
      ++end;
    if (end < reader_.Size()) ++end;
    return Take(end - offset_, false);
  }
  [[noreturn]] void Fail(const char* what) const { reader_.Fail(what); }

 private:
  ByteReader reader_;
  std::size_t offset_ = 0;
};

std::uint64_t BigEndianValue(const std::vector<std::uint8_t>& bytes) {
  std::uint64_t value = 0;
  for (std::uint8_t b : bytes)
    value = (value << 8) | b;
  return value;
}

std::int64_t SignFlipped(std::vector<std::uint8_t> bytes) {
  bytes[0] ^= 0x80;
  std::uint64_t raw = BigEndianValue(bytes);
  unsigned shift = 64 - 8 * static_cast<unsigned>(bytes.size());
  // Sign-extend through the top bits.
  return static_cast<std::int64_t>(raw << shift) >> shift;
}

std::uint64_t FloatBits(std::vector<std::uint8_t> bytes) {
  if (bytes[0] & 0x80) {
    bytes[0] ^= 0x80;  // was positive
  } else {
    for (auto& b : bytes)
      b = static_cast<std::uint8_t>(~b);  // was negative
  }
  return BigEndianValue(bytes);
}

// An empty value (no group) can only be told apart at the end of the key; within a key of several
// columns the next column's flag byte would be read as the start of a group.
std::string GroupedBytes(KeyReader& key, bool descending) {
  std::string out;
  if (key.AtEnd()) return out;
  while (true) {
    auto group = key.Take(8, descending);
    std::uint8_t length = key.TakeByte();
    if (length == 9) {
      out.append(group.begin(), group.end());
      continue;
    }
    if (descending) length = static_cast<std::uint8_t>(~length);
    if (length > 8) key.Fail("an index key group has a bad length");
    out.append(group.begin(), group.begin() + length);
    return out;
  }
}

Value DecodeColumnKey(KeyReader& key, const ColumnDefinition& column, bool descending, bool ace) {
  Value value;
  if (column.type == ColumnType::kBoolean) {
    std::uint8_t b = key.TakeByte();
    if (descending) b = static_cast<std::uint8_t>(~b);
    value.kind = ValueKind::kBoolean;
    value.integer = b == 0x00 ? 1 : 0;
    return value;
  }
  std::uint8_t flag = key.TakeByte();
  if (descending) flag = static_cast<std::uint8_t>(~flag);
  if (flag == 0x00) return value;  // null
  if (flag != 0x7F) key.Fail("an index key has an unknown flag byte");

  switch (column.type) {
    case ColumnType::kByte:
      value.kind = ValueKind::kInteger;
      value.integer = key.Take(1, descending)[0];
      break;
    case ColumnType::kInteger:
    case ColumnType::kLong:
    case ColumnType::kComplex:
    case ColumnType::kBigInt:
    case ColumnType::kCurrency:
      value.kind =
          column.type == ColumnType::kCurrency ? ValueKind::kCurrency : ValueKind::kInteger;
      value.integer = SignFlipped(key.Take(FixedValueSize(column.type), descending));
      break;
    case ColumnType::kSingle:
      value.kind = ValueKind::kSingle;
      value.real =
          std::bit_cast<float>(static_cast<std::uint32_t>(FloatBits(key.Take(4, descending))));
      break;
    case ColumnType::kDouble:
    case ColumnType::kDateTime:
      value.kind = column.type == ColumnType::kDouble ? ValueKind::kDouble : ValueKind::kDateTime;
      value.real = std::bit_cast<double>(FloatBits(key.Take(8, descending)));
      break;
    case ColumnType::kGuid:
      value.kind = ValueKind::kGuid;
      value.bytes = GroupedBytes(key, descending);
      break;
    case ColumnType::kBinary:
    case ColumnType::kOle:
      value.kind = ValueKind::kBinary;
      value.bytes = GroupedBytes(key, descending);
      break;
    case ColumnType::kDecimal:
      if (ace) {
        auto bytes = key.Take(17, descending);
        bool negative = bytes[0] != 0xFF;
        if (negative) {
          for (auto& b : bytes)
            b = static_cast<std::uint8_t>(~b);
        }
        value.kind = ValueKind::kDecimal;
        value.decimal.negative = negative;
        value.decimal.high = BigEndianValue({bytes.begin() + 1, bytes.begin() + 9});
        value.decimal.low = BigEndianValue({bytes.begin() + 9, bytes.end()});
        value.decimal.precision = column.precision;
        value.decimal.scale = column.scale;
      } else {
        auto bytes = key.Take(17, false);
        value.kind = ValueKind::kBinary;
        value.bytes.assign(bytes.begin(), bytes.end());
      }
      break;
    case ColumnType::kDateTimeExtended: {
      // The 42 stored bytes (text and its NUL), grouped like binary keys.
      std::string text = GroupedBytes(key, descending);
      if (auto nul = text.find('\0'); nul != std::string::npos) text.resize(nul);
      value.kind = ValueKind::kDateTimeExtended;
      value.bytes = std::move(text);
      break;
    }
    default: {  // Text, Memo: collation weights, not values
      // The only 0x00 of an ascending text key ends it; descending keys invert that one (their
      // other bytes may well invert to 0x00) and add a 0x00 after it.
      auto bytes = key.TakeThrough(descending ? 0xFF : 0x00);
      if (descending && !key.AtEnd() && key.PeekByte() == 0x00) bytes.push_back(key.TakeByte());
      value.kind = ValueKind::kBinary;
      value.bytes.assign(bytes.begin(), bytes.end());
      break;
    }
  }
  return value;
}

}  // namespace

std::vector<Value> DecodeIndexKey(const TableDefinition& table, const RealIndexDefinition& index,
                                  std::span<const std::uint8_t> key, bool ace) {
  KeyReader reader(key, table.page);
  std::vector<Value> values;
  for (const auto& index_column : index.columns) {
    const ColumnDefinition* column = table.ColumnByNumber(index_column.column_number);
    if (column == nullptr) reader.Fail("an index names a column the table does not have");
    values.push_back(DecodeColumnKey(reader, *column, !index_column.ascending, ace));
  }
  return values;
}

namespace {

void AppendBigEndian(std::vector<std::uint8_t>& out, std::uint64_t value, std::size_t size) {
  for (std::size_t i = size; i-- > 0;)
    out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// An empty value has no group at all: Access writes the flag byte alone.
void AppendGrouped(std::vector<std::uint8_t>& out, const std::string& bytes) {
  for (std::size_t at = 0; at < bytes.size();) {
    std::size_t count = std::min<std::size_t>(8, bytes.size() - at);
    for (std::size_t i = 0; i < 8; ++i) {
      out.push_back(i < count ? static_cast<std::uint8_t>(bytes[at + i]) : 0);
    }
    at += count;
    out.push_back(at < bytes.size() ? 9 : static_cast<std::uint8_t>(count));
  }
}

void EncodeColumnKey(std::vector<std::uint8_t>& out, const ColumnDefinition& column,
                     const Value& value, bool descending, bool ace) {
  std::size_t begin = out.size();
  if ((column.type == ColumnType::kText || column.type == ColumnType::kMemo) && !value.IsNull()) {
    // Text keys invert their own bytes when descending and end with one more 0x00.
    out.push_back(descending ? 0x80 : 0x7F);
    AppendTextKeyUtf8(out, value.bytes, SortOrderFromVersion(column.sort_version), descending);
    return;
  }
  if (column.type == ColumnType::kBoolean) {
    out.push_back(value.integer != 0 ? 0x00 : 0xFF);
  } else if (value.IsNull()) {
    out.push_back(0x00);
  } else {
    out.push_back(0x7F);
    switch (column.type) {
      case ColumnType::kByte:
        out.push_back(static_cast<std::uint8_t>(value.integer));
        break;
      case ColumnType::kInteger:
      case ColumnType::kLong:
      case ColumnType::kComplex:
      case ColumnType::kBigInt:
      case ColumnType::kCurrency: {
        std::size_t size = FixedValueSize(column.type);
        std::size_t at = out.size();
        AppendBigEndian(out, static_cast<std::uint64_t>(value.integer), size);
        out[at] ^= 0x80;
        break;
      }
      case ColumnType::kSingle:
      case ColumnType::kDouble:
      case ColumnType::kDateTime: {
        std::size_t size = column.type == ColumnType::kSingle ? 4 : 8;
        std::uint64_t bits = size == 4
                                 ? std::bit_cast<std::uint32_t>(static_cast<float>(value.real))
                                 : std::bit_cast<std::uint64_t>(value.real);
        std::size_t at = out.size();
        AppendBigEndian(out, bits, size);
        if (out[at] & 0x80) {
          for (std::size_t i = at; i < out.size(); ++i)
            out[i] = static_cast<std::uint8_t>(~out[i]);
        } else {
          out[at] ^= 0x80;
        }
        break;
      }
      case ColumnType::kGuid:
      case ColumnType::kBinary:
      case ColumnType::kOle:
        AppendGrouped(out, value.bytes);
        break;
      case ColumnType::kDateTimeExtended:
        AppendGrouped(out, value.bytes + '\0');
        break;
      case ColumnType::kDecimal:
        if (ace) {
          std::size_t at = out.size();
          out.push_back(0xFF);
          AppendBigEndian(out, value.decimal.high, 8);
          AppendBigEndian(out, value.decimal.low, 8);
          if (value.decimal.negative) {
            for (std::size_t i = at; i < out.size(); ++i) {
              out[i] = static_cast<std::uint8_t>(~out[i]);
            }
          }
          break;
        }
        [[fallthrough]];
      default:
        throw Error("Index keys of " + ColumnTypeName(column.type) +
                    " columns cannot be built yet.");
    }
  }
  if (!descending) return;
  // Descending keys invert the column's bytes, except the "more follows" marks of grouped types.
  bool grouped = column.type == ColumnType::kGuid || column.type == ColumnType::kBinary ||
                 column.type == ColumnType::kOle || column.type == ColumnType::kDateTimeExtended;
  for (std::size_t i = begin; i < out.size(); ++i) {
    bool group_mark = grouped && i > begin && (i - begin) % 9 == 0 && i + 1 < out.size();
    if (!group_mark) out[i] = static_cast<std::uint8_t>(~out[i]);
  }
}

}  // namespace

std::vector<std::uint8_t> EncodeIndexKey(const TableDefinition& table,
                                         const RealIndexDefinition& index,
                                         const std::vector<Value>& values, bool ace) {
  // Room for most keys at once: growing byte by byte would allocate several times per key.
  constexpr std::size_t kUsualKeyBytes = 64;
  std::vector<std::uint8_t> key;
  key.reserve(kUsualKeyBytes);
  for (std::size_t i = 0; i < values.size() && i < index.columns.size(); ++i) {
    const ColumnDefinition* column = table.ColumnByNumber(index.columns[i].column_number);
    if (column == nullptr) ThrowDamaged("an index names a column the table does not have");
    EncodeColumnKey(key, *column, values[i], !index.columns[i].ascending, ace);
  }
  return key;
}

}  // namespace vellutab::accessdb
