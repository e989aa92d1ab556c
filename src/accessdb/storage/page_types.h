#pragma once

// Page types and the row/page pointer shared by every Jet 4 / ACE structure (mdbtools HACKING
// "Pages"; Jackcess PageTypes). The first byte of every page is its type:
//
//   0x00 database definition (page 0)     0x03 index node page
//   0x01 data page (rows, usage maps, LVAL) 0x04 index leaf page
//   0x02 table definition (TDEF)          0x05 usage-map bitmap page
//
// A row pointer is a little-endian 32-bit value: byte 0 = row number, bytes 1-3 = page number.

#include <cstdint>

#include "accessdb/storage/page_cache.h"

namespace vellutab::accessdb {

enum class PageType : std::uint8_t {
  kDatabase = 0x00,
  kData = 0x01,
  kTableDefinition = 0x02,
  kIndexNode = 0x03,
  kIndexLeaf = 0x04,
  kUsageBitmap = 0x05,
};

struct RowPointer {
  PageNumber page = 0;
  std::uint8_t row = 0;

  static RowPointer FromStored(std::uint32_t stored) {
    return {stored >> 8, static_cast<std::uint8_t>(stored & 0xFF)};
  }
  bool IsNull() const { return page == 0 && row == 0; }
  friend bool operator==(const RowPointer&, const RowPointer&) = default;
};

}  // namespace vellutab::accessdb
