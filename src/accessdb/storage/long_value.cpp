/*
 * Rebuilds a long value from its row descriptor in one of three forms, chosen by the top two bits
 * of the descriptor's fourth byte. The payload either follows the descriptor directly, fills one
 * row named by the pointer at offset 4, or runs through a chain of rows that each begin with the
 * pointer to the next. In every form the length in the low 30 bits bounds the result. Each
 * inconsistency raises through Fail or ThrowDamaged along with the page where it was found.
 */
#include "accessdb/storage/long_value.h"

#include <set>

#include "accessdb/storage/byte_reader.h"
#include "accessdb/storage/data_page.h"

namespace vellutab::accessdb {

namespace {

void Append(std::string& out, std::span<const std::uint8_t> bytes) {
  out.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

}  // namespace

std::string ReadLongValue(PageCache& cache, std::span<const std::uint8_t> descriptor,
                          PageNumber row_page) {
  ByteReader reader(descriptor, row_page);
  if (descriptor.size() < kLongValueDescriptorSize) {
    reader.Fail("a long value descriptor is too short");
  }
  std::uint32_t header = reader.U32(0);
  std::uint32_t length = header & kLongValueLengthMask;
  // The mask keeps only the two form bits, so a byte with both bits set (0xC0) falls through as an
  // unknown form.
  auto form = static_cast<std::uint8_t>(header >> 24) & 0xC0;
  std::string out;
  if (form == kLongValueInline) {
    auto payload = descriptor.subspan(kLongValueDescriptorSize);
    if (payload.size() < length) reader.Fail("an inline long value is shorter than declared");
    Append(out, payload.first(length));
    return out;
  }
  RowPointer pointer = RowPointer::FromStored(reader.U32(4));
  if (form == kLongValueSingle) {
    LocatedRow row = LocateRow(cache, pointer);
    if (row.bytes.size() < length) {
      ThrowDamaged("a long value row is shorter than declared", pointer.page);
    }
    Append(out, row.bytes.first(length));
    return out;
  }
  if (form != kLongValueChain) reader.Fail("a long value has an unknown storage form");
  // Each chunk is visited once and must add bytes, so a looping or forged chain costs at most
  // one pass over the file, whatever length the descriptor claims.
  std::set<std::uint32_t> visited;
  while (out.size() < length) {
    if (pointer.IsNull()) ThrowDamaged("a long value chain ends before its declared length");
    // The key combines page and row, so a row pointer reached a second time is caught before its
    // row is read again.
    if (!visited.insert((pointer.page << 8) | pointer.row).second) {
      ThrowDamaged("a long value chain loops", pointer.page);
    }
    LocatedRow row = LocateRow(cache, pointer);
    ByteReader chunk(row.bytes, pointer.page);
    RowPointer next = RowPointer::FromStored(chunk.U32(0));
    auto payload = row.bytes.subspan(4);
    if (payload.empty()) chunk.Fail("a long value chain has an empty chunk");
    // The last chunk is cut to what is still missing: a 5000-byte value that already holds a
    // 4072-byte chunk takes only 928 bytes of the next one.
    if (payload.size() > length - out.size()) payload = payload.first(length - out.size());
    Append(out, payload);
    pointer = next;
  }
  return out;
}

}  // namespace vellutab::accessdb
