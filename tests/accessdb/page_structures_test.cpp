// Usage maps and long values built byte by byte, for the shapes the sample files do not contain
// (reference maps, forged chains).

#include <vector>

#include <gtest/gtest.h>

#include "accessdb/storage/catalog.h"
#include "accessdb/storage/long_value.h"
#include "accessdb/storage/usage_map.h"
#include "platform/error.h"

namespace vellutab::accessdb {
namespace {

// Page size for every file built here and for the caches that read them.
constexpr std::size_t kPage = 4096;

// Writes the value little-endian, low byte first: 0x00000103 at offset 0 gives 03 01 00 00.
void Put32(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i)
    bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// A file of `pages` pages; page `number` becomes a data page holding `rows` in slot order.
class FileBuilder {
 public:
  // Every page starts zeroed, so any byte a test does not set reads as 0.
  explicit FileBuilder(std::size_t pages) : bytes_(pages * kPage, 0) {}

  // Rows are packed down from the page end in slot order. Rows of 10 and 11 bytes start at 4086
  // and 4075, and those offsets go into two-byte slots from byte 14. Byte 12 holds the row count
  // in one byte, so a page takes at most 255 rows.
  void DataPage(PageNumber number, const std::vector<std::vector<std::uint8_t>>& rows) {
    std::size_t base = number * kPage;
    bytes_[base] = 0x01;
    bytes_[base + 1] = 0x01;
    bytes_[base + 12] = static_cast<std::uint8_t>(rows.size());
    std::size_t end = kPage;
    for (std::size_t i = 0; i < rows.size(); ++i) {
      std::size_t start = end - rows[i].size();
      std::copy(rows[i].begin(), rows[i].end(), bytes_.begin() + base + start);
      bytes_[base + 14 + 2 * i] = static_cast<std::uint8_t>(start);
      bytes_[base + 15 + 2 * i] = static_cast<std::uint8_t>(start >> 8);
      end = start;
    }
  }
  // Bit n sets bit n % 8 of byte 4 + n / 8: bits 1, 5 and 9 give byte 4 = 0x22 and byte 5 = 0x02.
  void BitmapPage(PageNumber number, const std::vector<std::size_t>& bits) {
    std::size_t base = number * kPage;
    bytes_[base] = 0x05;
    bytes_[base + 1] = 0x01;
    for (std::size_t bit : bits)
      bytes_[base + 4 + bit / 8] |= 1u << (bit % 8);
  }
  std::vector<std::uint8_t>& Bytes() { return bytes_; }

 private:
  std::vector<std::uint8_t> bytes_;
};

// Packs the page into the upper 24 bits and the row into the low byte: page 1, row 3 gives
// 0x00000103.
std::vector<std::uint8_t> Pointer(PageNumber page, std::uint8_t row) {
  std::vector<std::uint8_t> bytes(4);
  Put32(bytes, 0, (page << 8) | row);
  return bytes;
}

std::vector<std::uint8_t> Concat(std::vector<std::uint8_t> a, const std::string& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST(Catalog, TablesListedAsAccessNavigationListsThem) {
  struct Case {
    const char* name;
    std::int16_t type;
    std::int32_t parent;
    std::uint32_t flags;
    bool listed;
  };
  const Case cases[] = {
      {"Orders", 1, kTablesContainerId, 0, true},
      {"Secret", 1, kTablesContainerId, kObjectHidden, true},
      {"MSysCompactError", 1, kTablesContainerId, 0, true},  // made without the system flags
      {"MSysObjects", 1, kTablesContainerId, kObjectSystem, false},
      {"MSysNavPaneGroups", 1, kTablesContainerId, kObjectSystemToo, false},
      {"~TMPCLP12345", 1, kTablesContainerId, 0, false},
      {"Linked", 6, kTablesContainerId, 0, false},
      {"Query1", 5, kTablesContainerId, 0, false},
      {"Elsewhere", 1, 0x0F000002, 0, false},
  };
  for (const auto& c : cases) {
    CatalogEntry entry;
    entry.name = c.name;
    entry.type = c.type;
    entry.parent_id = c.parent;
    entry.flags = c.flags;
    EXPECT_EQ(IsUserTable(entry), c.listed) << c.name;
  }
}

TEST(UsageMap, ReadsInlineAndReferenceMaps) {
  FileBuilder file(6);
  std::vector<std::uint8_t> inline_map(5 + 8, 0);
  // Byte 0 stays 0, the inline kind, and bytes 1 to 4 hold page 0 as the map's start, so bit n of
  // the bitmap from byte 5 is page n.
  Put32(inline_map, 1, 0);
  inline_map[5] = 0b00010100;  // pages 2 and 4
  inline_map[10] = 0x01;       // page 40: beyond the end of the file, left out
  // Slot 0 names bitmap page 3 (a page number, not a row pointer); slot 1 is unused.
  std::vector<std::uint8_t> reference_map(1 + 4 * 2, 0);
  // Byte 0 = 0x01 marks a reference map; each 4-byte slot after it names one bitmap page.
  reference_map[0] = 0x01;
  Put32(reference_map, 1, 3);
  file.DataPage(1, {inline_map, reference_map});
  file.BitmapPage(3, {1, 5, 9});

  MemoryFile memory(file.Bytes());
  PageCache cache(memory, kPage);
  EXPECT_EQ(ReadUsageMap(cache, {1, 0}), (std::vector<PageNumber>{2, 4}));
  // Bitmap page 3 holds bits 1, 5 and 9, but the file has only pages 0 to 5, so page 9 is dropped.
  EXPECT_EQ(ReadUsageMap(cache, {1, 1}), (std::vector<PageNumber>{1, 5}));

  file.Bytes()[3 * kPage] = 0x01;  // the bitmap page is no longer one
  // A fresh file and cache are built over the changed bytes, and reading the reference map through
  // them must throw.
  MemoryFile broken(file.Bytes());
  PageCache broken_cache(broken, kPage);
  EXPECT_THROW(ReadUsageMap(broken_cache, {1, 1}), Error);
}

// Lays out 12 bytes: the length in the low 24 bits and the form in the top byte, then the page and
// row pointer, then 4 zero bytes. An inline payload follows them.
std::vector<std::uint8_t> Descriptor(std::uint32_t length, std::uint8_t form, PageNumber page,
                                     std::uint8_t row, const std::string& inline_payload = {}) {
  std::vector<std::uint8_t> bytes(12, 0);
  Put32(bytes, 0, length | (static_cast<std::uint32_t>(form) << 24));
  Put32(bytes, 4, (page << 8) | row);
  return Concat(bytes, inline_payload);
}

TEST(LongValue, ReadsEveryStorageFormAndRefusesForgedChains) {
  FileBuilder file(3);
  // Row 0 chains to row 1, and row 1 ends the chain with pointer 0. Rows 2 and 3 point at each
  // other. Row 4 is bare text for the single-row form.
  file.DataPage(1, {Concat(Pointer(1, 1), "hello "), Concat(Pointer(0, 0), "world"),
                    Concat(Pointer(1, 3), "loop "), Concat(Pointer(1, 2), "back "),
                    std::vector<std::uint8_t>{'s', 'i', 'n', 'g', 'l', 'e'}});
  MemoryFile memory(file.Bytes());
  PageCache cache(memory, kPage);

  EXPECT_EQ(ReadLongValue(cache, Descriptor(3, kLongValueInline, 0, 0, "abc"), 1), "abc");
  EXPECT_EQ(ReadLongValue(cache, Descriptor(6, kLongValueSingle, 1, 4), 1), "single");
  // 11 = 6 bytes of "hello " from row 0 plus 5 of "world" from row 1.
  EXPECT_EQ(ReadLongValue(cache, Descriptor(11, kLongValueChain, 1, 0), 1), "hello world");
  // A declared length shorter than the chain cuts it; the rest is never read.
  EXPECT_EQ(ReadLongValue(cache, Descriptor(4, kLongValueChain, 1, 0), 1), "hell");

  struct Case {
    const char* label;
    std::vector<std::uint8_t> descriptor;
  };
  // Row 4 has 6 bytes against 60, and the chain has 11 against 50. Row 9 is past the page's 5
  // rows, page 7 is past the 3-page file, and 6 bytes are fewer than the 12 Descriptor writes.
  const Case broken[] = {
      {"inline shorter than declared", Descriptor(9, kLongValueInline, 0, 0, "abc")},
      {"single row shorter than declared", Descriptor(60, kLongValueSingle, 1, 4)},
      {"chain ends early", Descriptor(50, kLongValueChain, 1, 0)},
      {"chain loops", Descriptor(0x3FFFFFFF, kLongValueChain, 1, 2)},
      {"row beyond its page", Descriptor(5, kLongValueSingle, 1, 9)},
      {"page beyond the file", Descriptor(5, kLongValueSingle, 7, 0)},
      {"descriptor too short", std::vector<std::uint8_t>(6, 0)},
  };
  // Each broken descriptor must throw Error with "damaged" in its message; returning normally is
  // reported as a failure.
  for (const auto& c : broken) {
    SCOPED_TRACE(c.label);
    try {
      ReadLongValue(cache, c.descriptor, 1);
      ADD_FAILURE() << "no error";
    } catch (const Error& error) {
      EXPECT_NE(std::string(error.what()).find("damaged"), std::string::npos) << error.what();
    }
  }
}

}  // namespace
}  // namespace vellutab::accessdb
