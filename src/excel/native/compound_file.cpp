/*
 * Reads streams out of a compound file held in memory. The constructor checks the header, gathers
 * the FAT sector numbers from the header and the DIFAT chain, loads the FAT, then the directory
 * entries, the mini FAT and the root entry's mini stream, in that order, because each later step
 * follows chains through the tables built before it. Chain walks any next-sector table while
 * rejecting cycles and out-of-range indexes. ReadRootStream finds a stream among the root's
 * children by name and reads it from regular or mini sectors. Every inconsistency found throws
 * through Damaged.
 */
#include "excel/native/compound_file.h"

#include <algorithm>

#include "excel/native/byte_reader.h"
#include "platform/error.h"

namespace vellutab {
namespace {

constexpr std::uint8_t kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
// The header fills the first sector-sized slot of the file; the constants below are byte offsets
// inside it.
constexpr std::size_t kHeaderSize = 512;
constexpr std::size_t kMajorVersion = 26;
constexpr std::size_t kSectorShift = 30;
constexpr std::size_t kMiniSectorShift = 32;
constexpr std::size_t kFatSectorCount = 44;
constexpr std::size_t kFirstDirSector = 48;
constexpr std::size_t kMiniCutoff = 56;
constexpr std::size_t kFirstMiniFatSector = 60;
constexpr std::size_t kFirstDifatSector = 68;
constexpr std::size_t kDifatSectorCount = 72;
constexpr std::size_t kHeaderDifat = 76;
constexpr std::size_t kHeaderDifatEntries = 109;
constexpr std::size_t kDirEntrySize = 128;
constexpr std::size_t kMiniSectorSize = 64;
// Sector numbers above kMaxRegularSector are markers; a chain ends at kEndOfChain or kNoStream.
constexpr std::uint32_t kMaxRegularSector = 0xFFFFFFFA;
constexpr std::uint32_t kEndOfChain = 0xFFFFFFFE;
constexpr std::uint32_t kNoStream = 0xFFFFFFFF;
constexpr std::uint8_t kStreamType = 2;
constexpr std::uint8_t kRootType = 5;

[[noreturn]] void Damaged(const char* what) {
  throw Error(std::string("Damaged compound file: ") + what);
}

// Only ASCII a to z are uppercased, so "workbook" matches "Workbook" while other units must match
// exactly.
char16_t Fold(char16_t c) {
  return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c;
}

// Each byte of `b` is widened as unsigned to one UTF-16 unit, so the lengths compare in units and
// bytes.
bool SameName(const std::u16string& a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (Fold(a[i]) != Fold(static_cast<char16_t>(static_cast<unsigned char>(b[i])))) return false;
  }
  return true;
}

}  // namespace

bool TCompoundFile::HasSignature(std::span<const std::uint8_t> data) {
  return data.size() >= sizeof kSignature && std::equal(kSignature, kSignature + 8, data.begin());
}

TCompoundFile::TCompoundFile(std::span<const std::uint8_t> data) : data_(data) {
  if (!HasSignature(data) || data.size() < kHeaderSize) Damaged("header too short");
  const ByteReader header(data.first(kHeaderSize));
  const std::uint16_t major = header.U16At(kMajorVersion);
  const std::uint16_t shift = header.U16At(kSectorShift);
  // Shift 9 gives 512-byte sectors and shift 12 gives 4096-byte ones; only these two version
  // pairings are accepted.
  if (!((major == 3 && shift == 9) || (major == 4 && shift == 12))) Damaged("bad sector size");
  if (header.U16At(kMiniSectorShift) != 6) Damaged("bad mini sector size");
  sector_size_ = std::size_t{1} << shift;
  // Sectors are counted after the header slot: with 512-byte sectors, a 2048-byte file has (2048 -
  // 512) / 512 = 3, and a 2100-byte file gets a fourth, partial one.
  sector_count_ = data.size() <= sector_size_ ? 0 : (data.size() - sector_size_) / sector_size_;
  // A last partial sector still holds data written by some tools; count it when it is there.
  if (data.size() > sector_size_ && (data.size() - sector_size_) % sector_size_ != 0) {
    ++sector_count_;
  }
  mini_cutoff_ = header.U32At(kMiniCutoff);

  // DIFAT: the FAT sector numbers, from the header and then from the DIFAT chain.
  const std::uint32_t fat_sectors = header.U32At(kFatSectorCount);
  if (fat_sectors > sector_count_) Damaged("FAT larger than the file");
  std::vector<std::uint32_t> difat;
  // The header holds at most 109 FAT sector numbers; only the first fat_sectors of them are used.
  for (std::size_t i = 0; i < kHeaderDifatEntries && difat.size() < fat_sectors; ++i) {
    difat.push_back(header.U32At(kHeaderDifat + 4 * i));
  }
  std::uint32_t next = header.U32At(kFirstDifatSector);
  const std::uint32_t difat_sectors = header.U32At(kDifatSectorCount);
  std::vector<bool> seen(sector_count_, false);
  // Each DIFAT sector holds sector_size_ / 4 - 1 numbers (127 for 512-byte sectors), and its last
  // four bytes name the next DIFAT sector.
  for (std::uint32_t n = 0; difat.size() < fat_sectors; ++n) {
    // The count from the header bounds the walk, and `next` is range-checked before it indexes
    // `seen`.
    if (n >= difat_sectors || next > kMaxRegularSector || next >= sector_count_) {
      Damaged("DIFAT chain broken");
    }
    if (seen[next]) Damaged("DIFAT chain has a cycle");
    seen[next] = true;
    const ByteReader sector(Sector(next));
    const std::size_t per_sector = sector_size_ / 4 - 1;
    for (std::size_t i = 0; i < per_sector && difat.size() < fat_sectors; ++i) {
      difat.push_back(sector.U32At(4 * i));
    }
    next = sector.U32At(4 * per_sector);
  }
  // Each FAT sector adds sector_size_ / 4 next-sector entries, 128 for 512-byte sectors.
  fat_.reserve(difat.size() * (sector_size_ / 4));
  for (const std::uint32_t fat_sector : difat) {
    if (fat_sector >= sector_count_) Damaged("FAT sector outside the file");
    const ByteReader sector(Sector(fat_sector));
    for (std::size_t i = 0; i < sector_size_ / 4; ++i)
      fat_.push_back(sector.U32At(4 * i));
  }

  // Directory.
  const std::vector<std::uint32_t> dir_chain =
      Chain(fat_, header.U32At(kFirstDirSector), sector_count_);
  for (const std::uint32_t s : dir_chain) {
    const auto bytes = Sector(s);  // the file's last sector may be cut short
    const ByteReader sector(bytes);
    // Only whole 128-byte entries are read, so a cut-short last sector yields fewer entries.
    for (std::size_t off = 0; off + kDirEntrySize <= bytes.size(); off += kDirEntrySize) {
      DirEntry entry;
      // The name length in bytes includes the terminating NUL and is capped at 64 bytes, that is
      // 32 units.
      const std::size_t name_bytes = std::min<std::size_t>(sector.U16At(off + 64), 64);
      for (std::size_t i = 0; i + 2 < name_bytes; i += 2) {  // the last unit is the NUL
        entry.name += static_cast<char16_t>(sector.U16At(off + i));
      }
      ByteReader fields(bytes.subspan(off, kDirEntrySize));
      fields.Seek(66);
      entry.type = fields.U8();
      fields.Seek(68);
      entry.left = fields.U32();
      entry.right = fields.U32();
      entry.child = fields.U32();
      fields.Seek(116);
      entry.start = fields.U32();
      entry.size = fields.U64();
      if (major == 3) entry.size &= 0xFFFFFFFFu;  // version 3 files may leave junk in the high half
      entries_.push_back(std::move(entry));
    }
  }
  // Entry 0 must be the root; its start and size describe the mini stream read below.
  if (entries_.empty() || entries_[0].type != kRootType) Damaged("no root entry");

  // Mini FAT and mini stream, needed only for short streams.
  for (const std::uint32_t s : Chain(fat_, header.U32At(kFirstMiniFatSector), sector_count_)) {
    const ByteReader sector(Sector(s));
    for (std::size_t i = 0; i < sector_size_ / 4; ++i)
      mini_fat_.push_back(sector.U32At(4 * i));
  }
  // The mini stream itself lives in regular sectors, so it is read through the FAT.
  mini_stream_ = ReadChain(entries_[0].start, entries_[0].size);
}

std::span<const std::uint8_t> TCompoundFile::Sector(std::uint32_t index) const {
  // Index + 1 skips the header slot; the last sector may come back shorter than sector_size_.
  const std::size_t offset = (static_cast<std::size_t>(index) + 1) * sector_size_;
  if (index >= sector_count_ || offset >= data_.size()) Damaged("sector outside the file");
  return data_.subspan(offset, std::min(sector_size_, data_.size() - offset));
}

std::vector<std::uint32_t> TCompoundFile::Chain(const std::vector<std::uint32_t>& table,
                                                std::uint32_t start, std::size_t limit) const {
  std::vector<std::uint32_t> chain;
  // `seen` is sized to the smaller of the table and the limit, so an index beyond either counts as
  // leaving the file, and each index may appear once.
  std::vector<bool> seen(std::min(table.size(), limit), false);
  std::uint32_t current = start;
  // A start of kEndOfChain or kNoStream gives an empty chain.
  while (current != kEndOfChain && current != kNoStream) {
    if (current >= seen.size()) Damaged("sector chain leaves the file");
    if (seen[current]) Damaged("sector chain has a cycle");
    seen[current] = true;
    chain.push_back(current);
    current = table[current];
  }
  return chain;
}

std::vector<std::uint8_t> TCompoundFile::ReadChain(std::uint32_t start, std::uint64_t size) const {
  // Checking the size against the file first bounds the reserve below.
  if (size > data_.size()) Damaged("stream larger than the file");
  std::vector<std::uint8_t> out;
  out.reserve(static_cast<std::size_t>(size));
  for (const std::uint32_t s : Chain(fat_, start, sector_count_)) {
    // A chain longer than the stream is cut off once `size` bytes are taken.
    if (out.size() >= size) break;
    const auto bytes = Sector(s);
    const std::size_t take = std::min<std::size_t>(bytes.size(), size - out.size());
    out.insert(out.end(), bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(take));
  }
  if (out.size() < size) Damaged("stream shorter than its size");
  return out;
}

std::vector<std::uint8_t> TCompoundFile::ReadMiniChain(std::uint32_t start,
                                                       std::uint64_t size) const {
  if (size > mini_stream_.size()) Damaged("stream larger than the mini stream");
  std::vector<std::uint8_t> out;
  out.reserve(static_cast<std::size_t>(size));
  // Only whole 64-byte mini sectors count, so every offset + take stays inside mini_stream_.
  const std::size_t mini_sectors = mini_stream_.size() / kMiniSectorSize;
  for (const std::uint32_t s : Chain(mini_fat_, start, mini_sectors)) {
    if (out.size() >= size) break;
    const std::size_t offset = static_cast<std::size_t>(s) * kMiniSectorSize;
    const std::size_t take = std::min<std::size_t>(kMiniSectorSize, size - out.size());
    out.insert(out.end(), mini_stream_.begin() + static_cast<std::ptrdiff_t>(offset),
               mini_stream_.begin() + static_cast<std::ptrdiff_t>(offset + take));
  }
  if (out.size() < size) Damaged("stream shorter than its size");
  return out;
}

std::optional<std::vector<std::uint8_t>> TCompoundFile::ReadRootStream(
    std::string_view name) const {
  // Walk the red-black tree of the root's children; a visited set stops a looping tree.
  std::vector<bool> seen(entries_.size(), false);
  // Starting at the root's child and following only left and right links searches the root's
  // direct children, not the contents of nested storages.
  std::vector<std::uint32_t> pending{entries_[0].child};
  while (!pending.empty()) {
    const std::uint32_t index = pending.back();
    pending.pop_back();
    if (index >= entries_.size() || seen[index]) continue;
    seen[index] = true;
    const DirEntry& entry = entries_[index];
    // Entries that are not streams are passed over even when their name matches.
    if (entry.type == kStreamType && SameName(entry.name, name)) {
      // A stream smaller than the header's cutoff is read from the mini stream: with a cutoff of
      // 4096, a 4095-byte stream is read in 64-byte mini sectors.
      return entry.size < mini_cutoff_ ? ReadMiniChain(entry.start, entry.size)
                                       : ReadChain(entry.start, entry.size);
    }
    pending.push_back(entry.left);
    pending.push_back(entry.right);
  }
  // A missing stream is reported as nothing rather than as damage.
  return std::nullopt;
}

}  // namespace vellutab
