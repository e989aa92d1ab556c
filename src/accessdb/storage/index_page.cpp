#include "accessdb/storage/index_page.h"

#include <algorithm>
#include <cstring>

#include "accessdb/storage/byte_reader.h"
#include "accessdb/storage/byte_writer.h"
#include "accessdb/storage/index_reader.h"

namespace vellutab::accessdb {

int CompareEntryBytes(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b) {
  // memcmp written out: GCC 12 warns falsely when vectors of bytes are compared directly.
  std::size_t common = std::min(a.size(), b.size());
  int order = common == 0 ? 0 : std::memcmp(a.data(), b.data(), common);
  if (order != 0) return order;
  return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

std::vector<IndexEntryBytes> ReadIndexEntries(const Page& page) {
  ByteReader reader(page.Bytes(), page.number);
  std::size_t prefix_length = reader.U16(kIndexPrefixLengthOffset);
  std::vector<IndexEntryBytes> entries;
  std::size_t start = kIndexEntriesOffset;
  const std::size_t bitmap_bytes = kIndexEntriesOffset - kIndexBitmapOffset;
  for (std::size_t byte = 0; byte < bitmap_bytes; ++byte) {
    std::uint8_t bits = reader.U8(kIndexBitmapOffset + byte);
    if (bits == 0) continue;
    for (int bit = 0; bit < 8; ++bit) {
      if ((bits & (1u << bit)) == 0) continue;
      std::size_t end = kIndexEntriesOffset + byte * 8 + static_cast<std::size_t>(bit);
      if (end <= start) reader.Fail("an index entry has no bytes");
      auto stored = reader.Bytes(start, end - start);
      IndexEntryBytes entry;
      if (!entries.empty()) {
        const auto& first = entries.front();
        if (prefix_length > first.size()) reader.Fail("an index prefix is longer than its entry");
        entry.assign(first.begin(), first.begin() + static_cast<std::ptrdiff_t>(prefix_length));
      }
      entry.insert(entry.end(), stored.begin(), stored.end());
      entries.push_back(std::move(entry));
      start = end;
    }
  }
  return entries;
}

void WriteIndexPage(Page& page, PageType type, PageNumber table_page, const IndexPageLinks& links,
                    const std::vector<IndexEntryBytes>& entries) {
  std::fill(page.bytes.begin(), page.bytes.end(), std::uint8_t{0});
  page.bytes[0] = static_cast<std::uint8_t>(type);
  page.bytes[1] = 0x01;
  PutU32(page.bytes, 4, table_page);
  PutU32(page.bytes, kIndexPrevPageOffset, links.prev);
  PutU32(page.bytes, kIndexNextPageOffset, links.next);
  PutU32(page.bytes, kIndexTailPageOffset, links.tail);
  std::size_t end = kIndexEntriesOffset;
  for (const auto& entry : entries) {
    std::copy(entry.begin(), entry.end(), page.bytes.begin() + static_cast<std::ptrdiff_t>(end));
    end += entry.size();
    std::size_t bit = end - kIndexEntriesOffset;
    page.bytes[kIndexBitmapOffset + bit / 8] |= static_cast<std::uint8_t>(1u << (bit % 8));
  }
  std::size_t free_space = page.bytes.size() - end;
  PutU16(page.bytes, 2, static_cast<std::uint16_t>(free_space));
}

IndexPageLinks ReadIndexLinks(const Page& page) {
  ByteReader reader(page.Bytes(), page.number);
  return {reader.U32(kIndexPrevPageOffset), reader.U32(kIndexNextPageOffset),
          reader.U32(kIndexTailPageOffset)};
}

}  // namespace vellutab::accessdb
