#pragma once

// Damage done to the bytes of a ZIP file the way a broken disk or a cut download does it, for
// tests that check a reader refuses the result.

#include <cstddef>
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

namespace vellutab::testing {

inline std::uint32_t ZipU32(const std::string& bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (std::size_t i = 4; i-- > 0;)
    value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

inline void PutZipU32(std::string& bytes, std::size_t at, std::uint32_t value) {
  for (std::size_t i = 0; i < 4; ++i)
    bytes[at + i] = static_cast<char>(value >> (8 * i));
}

// Where the entry `name` sits in a ZIP file (APPNOTE.TXT): its local header (signature PK 3 4,
// CRC at 14, compressed size at 18, name length at 26, extra length at 28, name at 30) and its
// central directory record (signature PK 1 2, CRC at 16, compressed size at 20, name at 46).
struct ZipEntry {
  std::size_t local = 0;
  std::size_t central = 0;
  std::size_t data = 0;  // the first byte of its (compressed) data
  std::uint32_t compressed_size = 0;
};

inline ZipEntry FindZipEntry(const std::string& zip, const std::string& name) {
  const auto find = [&](const std::string& signature, std::size_t name_at) {
    for (std::size_t at = zip.find(signature); at != std::string::npos;
         at = zip.find(signature, at + 1)) {
      if (zip.compare(at + name_at, name.size(), name) == 0) return at;
    }
    ADD_FAILURE() << "no ZIP entry " << name;
    return std::size_t{0};
  };
  const auto u16 = [&](std::size_t at) {
    return static_cast<std::size_t>(static_cast<unsigned char>(zip[at]) |
                                    static_cast<unsigned char>(zip[at + 1]) << 8);
  };
  ZipEntry entry;
  entry.local = find(std::string("PK\x03\x04", 4), 30);
  entry.central = find(std::string("PK\x01\x02", 4), 46);
  entry.data = entry.local + 30 + u16(entry.local + 26) + u16(entry.local + 28);
  entry.compressed_size = ZipU32(zip, entry.local + 18);
  return entry;
}

// The CRC both headers record for the entry, changed: its data no longer matches it.
inline void ChangeRecordedCrc(std::string& zip, const std::string& name) {
  const ZipEntry entry = FindZipEntry(zip, name);
  const std::uint32_t crc = ZipU32(zip, entry.local + 14) ^ 0x100;
  PutZipU32(zip, entry.local + 14, crc);
  PutZipU32(zip, entry.central + 16, crc);
}

// Both headers record half the entry's compressed size: its data ends early.
inline void CutEntryData(std::string& zip, const std::string& name) {
  const ZipEntry entry = FindZipEntry(zip, name);
  PutZipU32(zip, entry.local + 18, entry.compressed_size / 2);
  PutZipU32(zip, entry.central + 20, entry.compressed_size / 2);
}

}  // namespace vellutab::testing
