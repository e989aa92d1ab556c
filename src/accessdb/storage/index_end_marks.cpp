#include "accessdb/storage/index_end_marks.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "accessdb/storage/byte_reader.h"
#include "accessdb/storage/index_page.h"

namespace vellutab::accessdb {

namespace {

// Bit b of the bitmap is bit b % 8 of byte b / 8: eight bytes loaded as one word keep the order.
static_assert(std::endian::native == std::endian::little);

std::size_t BitOf(std::size_t offset) {
  return offset - kIndexEntriesOffset;
}

std::size_t OffsetOf(std::size_t word, int bit) {
  return kIndexEntriesOffset + word * 64 + static_cast<std::size_t>(bit);
}

}  // namespace

bool IndexEndMarks::Read(const Page& page) {
  ByteReader reader(page.Bytes(), page.number);
  if (reader.U16(kIndexPrefixLengthOffset) != 0) return false;
  // The free-space count tells where the entries end, so only that much of the bitmap is read.
  const std::size_t free_space = reader.U16(2);
  if (free_space > page.bytes.size() - kIndexEntriesOffset) return false;
  used_end_ = page.bytes.size() - free_space;
  const std::size_t scanned = std::min(kBytes, BitOf(used_end_) / 8 + 1);
  word_count_ = (scanned + 7) / 8;
  words_[word_count_ - 1] = 0;
  std::memcpy(words_.data(), page.bytes.data() + kIndexBitmapOffset, scanned);
  // The last mark read must be the used end, and no entry may be empty.
  if ((words_[0] & 1) != 0) return false;
  for (std::size_t w = word_count_; w-- > 0;) {
    if (words_[w] != 0) return OffsetOf(w, 63 - std::countl_zero(words_[w])) == used_end_;
  }
  return used_end_ == kIndexEntriesOffset;
}

std::size_t IndexEndMarks::EndOf(std::size_t start) const {
  const std::size_t bit = BitOf(start) + 1;
  std::size_t w = bit / 64;
  std::uint64_t bits = words_[w] & (~std::uint64_t{0} << (bit % 64));
  // The used end is marked, so a mark follows every start below it.
  while (bits == 0)
    bits = words_[++w];
  return OffsetOf(w, std::countr_zero(bits));
}

std::size_t IndexEndMarks::StartOf(std::size_t offset) const {
  const std::size_t bit = BitOf(offset);
  std::size_t w = bit / 64;
  std::uint64_t bits = words_[w] & (~std::uint64_t{0} >> (63 - bit % 64));
  while (bits == 0) {
    if (w == 0) return kIndexEntriesOffset;
    bits = words_[--w];
  }
  return OffsetOf(w, 63 - std::countl_zero(bits));
}

std::size_t IndexEndMarks::LowerBound(const Page& page, std::span<const std::uint8_t> target,
                                      std::size_t trim) const {
  // Entries from `low` on and before `high` are undecided; both are entry starts (or the end).
  std::size_t low = kIndexEntriesOffset, high = used_end_;
  while (low < high) {
    const std::size_t start = std::max(low, StartOf((low + high) / 2));
    const std::size_t end = EndOf(start);
    std::span<const std::uint8_t> bytes =
        std::span<const std::uint8_t>(page.bytes).subspan(start, end - start);
    bytes = bytes.first(bytes.size() >= trim ? bytes.size() - trim : 0);
    if (CompareEntryBytes(bytes, target) < 0) {
      low = end;
    } else {
      high = start;
    }
  }
  return low;
}

void IndexEndMarks::MarkInserted(Page& page, std::size_t start, std::size_t size) const {
  std::uint8_t* const bitmap = page.bytes.data() + kIndexBitmapOffset;
  const std::size_t keep = BitOf(start);  // the end of the entry before, if any
  bitmap[keep / 8] &= static_cast<std::uint8_t>((2u << (keep % 8)) - 1);
  std::fill(bitmap + keep / 8 + 1, bitmap + kBytes, std::uint8_t{0});
  auto mark = [bitmap](std::size_t bit) {
    bitmap[bit / 8] |= static_cast<std::uint8_t>(1u << (bit % 8));
  };
  for (std::size_t w = keep / 64; w < word_count_; ++w) {
    std::uint64_t bits = words_[w];
    if (w == keep / 64) bits &= keep % 64 == 63 ? 0 : ~std::uint64_t{0} << (keep % 64 + 1);
    for (; bits != 0; bits &= bits - 1)
      mark(w * 64 + static_cast<std::size_t>(std::countr_zero(bits)) + size);
  }
  mark(keep + size);
}

}  // namespace vellutab::accessdb
