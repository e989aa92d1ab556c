/*
 * Reads and writes Jet 4 index pages as lists of whole entries. The reader walks the end bitmap,
 * where each set bit marks the page offset just past an entry, and rebuilds each later entry by
 * putting the shared prefix, taken from the start of the first entry, in front of its stored
 * bytes. The writers clear the page, set its type, table and links, then copy entries whole from
 * the entry area with end bits and a free-space count, leaving the prefix length zero.
 */
#include "accessdb/storage/index_page.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "accessdb/storage/byte_reader.h"
#include "accessdb/storage/byte_writer.h"
#include "accessdb/storage/index_reader.h"

namespace vellutab::accessdb {

int CompareEntryBytes(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b) {
  // memcmp written out: GCC 12 warns falsely when vectors of bytes are compared directly.
  std::size_t common = std::min(a.size(), b.size());
  // Only the shared leading bytes go to memcmp; when they match, length decides, so {1,2} sorts
  // before {1,2,0}.
  int order = common == 0 ? 0 : std::memcmp(a.data(), b.data(), common);
  if (order != 0) return order;
  return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

IndexEntryReader::IndexEntryReader(const Page& page) : page_(page) {
  ByteReader reader(page.Bytes(), page.number);
  prefix_length_ = reader.U16(kIndexPrefixLengthOffset);
  std::size_t start = kIndexEntriesOffset;
  const std::size_t bitmap_bytes = kIndexEntriesOffset - kIndexBitmapOffset;
  const auto bitmap = reader.Bytes(kIndexBitmapOffset, bitmap_bytes);
  for (std::size_t byte = 0; byte < bitmap_bytes; ++byte) {
    // Bit p of bitmap byte b marks an end at 480 + 8b + p, so byte 1 bit 3 gives 491; countr_zero
    // takes the lowest set bit and bits &= bits - 1 clears it, so ends come out ascending.
    for (unsigned bits = bitmap[byte]; bits != 0; bits &= bits - 1) {
      const std::size_t end =
          kIndexEntriesOffset + byte * 8 + static_cast<std::size_t>(std::countr_zero(bits));
      // A bit at the entry start, or one repeating the previous end, would give an entry of no
      // bytes.
      if (end <= start) reader.Fail("an index entry has no bytes");
      ends_.push_back(static_cast<std::uint16_t>(end));
      start = end;
    }
  }
  // The ends ascend: every entry is within the page when the last one is.
  reader.Bytes(kIndexEntriesOffset, start - kIndexEntriesOffset);
  // With a single entry no prefix is ever applied, so the length is only checked against the first
  // entry when others will borrow from it.
  if (ends_.size() > 1 && prefix_length_ > ends_.front() - kIndexEntriesOffset) {
    reader.Fail("an index prefix is longer than its entry");
  }
}

std::span<const std::uint8_t> IndexEntryReader::Entry(std::size_t i) {
  const std::span<const std::uint8_t> bytes = page_.Bytes();
  const std::size_t start = i == 0 ? kIndexEntriesOffset : ends_[i - 1];
  const auto stored = bytes.subspan(start, ends_[i] - start);
  // The first entry is stored whole; later ones are rebuilt in buffer_, so the returned span is
  // overwritten by the next call.
  if (i == 0) return stored;
  buffer_.assign(bytes.begin() + static_cast<std::ptrdiff_t>(kIndexEntriesOffset),
                 bytes.begin() + static_cast<std::ptrdiff_t>(kIndexEntriesOffset + prefix_length_));
  buffer_.insert(buffer_.end(), stored.begin(), stored.end());
  return buffer_;
}

std::vector<IndexEntryBytes> ReadIndexEntries(const Page& page) {
  IndexEntryReader reader(page);
  std::vector<IndexEntryBytes> entries;
  entries.reserve(reader.Count());
  for (std::size_t i = 0; i < reader.Count(); ++i) {
    const auto entry = reader.Entry(i);
    entries.emplace_back(entry.begin(), entry.end());
  }
  return entries;
}

namespace {

// Clears `page` to an empty index page of `type` with its links; entries go after it.
void StartIndexPage(Page& page, PageType type, PageNumber table_page, const IndexPageLinks& links) {
  std::fill(page.bytes.begin(), page.bytes.end(), std::uint8_t{0});
  page.bytes[0] = static_cast<std::uint8_t>(type);
  page.bytes[1] = 0x01;
  PutU32(page.bytes, 4, table_page);
  PutU32(page.bytes, kIndexPrevPageOffset, links.prev);
  PutU32(page.bytes, kIndexNextPageOffset, links.next);
  PutU32(page.bytes, kIndexTailPageOffset, links.tail);
}

// Marks the end of an entry at `end` (a page offset) in the bitmap of `page`.
void MarkEntryEnd(Page& page, std::size_t end) {
  const std::size_t bit = end - kIndexEntriesOffset;
  // Bits count from the entry area, so an end at 485 sets bit 5 of byte 27, mask 0x20.
  page.bytes[kIndexBitmapOffset + bit / 8] |= static_cast<std::uint8_t>(1u << (bit % 8));
}

void SetFreeSpace(Page& page, std::size_t end) {
  // Free space is what follows the last entry: a 4096-byte page with entries ending at 600 records
  // 3496.
  PutU16(page.bytes, 2, static_cast<std::uint16_t>(page.bytes.size() - end));
}

}  // namespace

void WriteIndexPage(Page& page, PageType type, PageNumber table_page, const IndexPageLinks& links,
                    const std::vector<IndexEntryBytes>& entries) {
  StartIndexPage(page, type, table_page, links);
  std::size_t end = kIndexEntriesOffset;
  for (const auto& entry : entries) {
    // No room check is made here; callers keep the total within kIndexEntryArea.
    std::copy(entry.begin(), entry.end(), page.bytes.begin() + static_cast<std::ptrdiff_t>(end));
    end += entry.size();
    MarkEntryEnd(page, end);
  }
  SetFreeSpace(page, end);
}

void WriteIndexPageRun(Page& page, PageType type, PageNumber table_page,
                       const IndexPageLinks& links, std::span<const std::uint8_t> bytes,
                       std::span<const std::size_t> ends) {
  StartIndexPage(page, type, table_page, links);
  std::copy(bytes.begin(), bytes.end(),
            page.bytes.begin() + static_cast<std::ptrdiff_t>(kIndexEntriesOffset));
  for (const std::size_t end : ends)
    MarkEntryEnd(page, kIndexEntriesOffset + end);
  SetFreeSpace(page, kIndexEntriesOffset + bytes.size());
}

IndexPageLinks ReadIndexLinks(const Page& page) {
  ByteReader reader(page.Bytes(), page.number);
  return {reader.U32(kIndexPrevPageOffset), reader.U32(kIndexNextPageOffset),
          reader.U32(kIndexTailPageOffset)};
}

}  // namespace vellutab::accessdb
