#pragma once

// Read-only compound file (MS-CFB, "[MS-CFB]: Compound File Binary File Format").
//
// Header (sector 0 of the file, 512 bytes):
//   offset  size  meaning
//   0       8     signature D0 CF 11 E0 A1 B1 1A E1
//   24      2     minor version
//   26      2     major version: 3 (512-byte sectors) or 4 (4096-byte sectors)
//   28      2     byte order mark FFFE
//   30      2     sector shift (9 or 12)
//   32      2     mini sector shift (6)
//   44      4     number of FAT sectors
//   48      4     first directory sector
//   56      4     mini stream cut-off size (4096)
//   60      4     first mini FAT sector
//   64      4     number of mini FAT sectors
//   68      4     first DIFAT sector
//   72      4     number of DIFAT sectors
//   76      436   the first 109 DIFAT entries (FAT sector numbers)
// Sector n starts at byte (n + 1) << sector shift. A FAT entry gives the next sector of a chain;
// ENDOFCHAIN (FFFFFFFE) ends it. Every DIFAT sector holds (sector size / 4 - 1) FAT sector numbers
// and the number of the next DIFAT sector.
//
// Directory entry (128 bytes):
//   0    64  name, UTF-16LE, NUL-terminated
//   64   2   name length in bytes, NUL included
//   66   1   object type: 1 storage, 2 stream, 5 root
//   68   4   left sibling       72  4  right sibling       76  4  child
//   116  4   first sector       120 8  stream size
// Streams shorter than the cut-off live in the mini stream (the root entry's stream), in 64-byte
// mini sectors chained by the mini FAT.
//
// Every chain is followed with a visited set (a cycle is an error), every sector number is
// checked against the file, and stream sizes are checked against what the file can hold.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vellutab {

class TCompoundFile {
 public:
  // True when the bytes start with the compound-file signature.
  static bool HasSignature(std::span<const std::uint8_t> data);

  // Reads the header, the FAT and the directory. Raises Error ("Damaged compound file: ...")
  // when the structure is broken. The data must outlive the object.
  explicit TCompoundFile(std::span<const std::uint8_t> data);

  // The content of the stream with that name (letter case ignored) directly under the root
  // storage; nothing when there is no such stream. Raises Error when its chain is broken.
  std::optional<std::vector<std::uint8_t>> ReadRootStream(std::string_view name) const;

 private:
  struct DirEntry {
    std::u16string name;
    std::uint8_t type = 0;
    std::uint32_t left = 0;
    std::uint32_t right = 0;
    std::uint32_t child = 0;
    std::uint32_t start = 0;
    std::uint64_t size = 0;
  };

  std::vector<std::uint32_t> Chain(const std::vector<std::uint32_t>& table, std::uint32_t start,
                                   std::size_t limit) const;
  std::span<const std::uint8_t> Sector(std::uint32_t index) const;
  std::vector<std::uint8_t> ReadChain(std::uint32_t start, std::uint64_t size) const;
  std::vector<std::uint8_t> ReadMiniChain(std::uint32_t start, std::uint64_t size) const;

  std::span<const std::uint8_t> data_;
  std::size_t sector_size_ = 512;
  std::size_t sector_count_ = 0;  // sectors the file holds after the header
  std::uint32_t mini_cutoff_ = 4096;
  std::vector<std::uint32_t> fat_;
  std::vector<std::uint32_t> mini_fat_;
  std::vector<DirEntry> entries_;
  std::vector<std::uint8_t> mini_stream_;
};

}  // namespace vellutab
