/*
 * Writes, validates, rolls back and retires the rollback journal kept beside a database file.
 * WriteJournal builds the whole journal in one buffer with a trailing checksum and writes it at
 * offset 0. LiveLength is the one completeness test: IsLiveJournal, ApplyJournal and
 * LastCommittedView all pass through it before they read any header field. ApplyJournal writes the
 * saved pages back and truncates the file, while CommittedView lays them over reads for a reader
 * that must not write. DiskJournalLocation keeps a retired journal's file between commits and uses
 * three flags to track whether the next Create reuses it and whether its zeroed magic still needs
 * a flush.
 */
#include "accessdb/storage/journal.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <map>

#include <fcntl.h>
#include <unistd.h>

#include "platform/error.h"
#include "platform/files.h"

namespace vellutab::accessdb {

namespace {

// The magic's last byte is the version: 1 (written by earlier releases, still rolled back) sums
// bytes, 2 sums words.
constexpr std::size_t kVersionAt = 7;
// Only the first seven bytes are compared as the magic proper. The byte at kVersionAt selects the
// checksum, and WriteJournal always writes this array's version.
constexpr std::array<std::uint8_t, 8> kMagic = {'V', 'T', 'J', 'R', 'N', 'L', 0x00, 0x02};
// The header holds eight bytes of magic, four of page size, eight of original length and four of
// page count.
constexpr std::size_t kHeaderSize = 24;
constexpr const char* kJournalSuffix = "-journal";
constexpr std::uint64_t kFnvOffset = 0xCBF29CE484222325ull;
constexpr std::uint64_t kFnvPrime = 0x100000001B3ull;

// Folds each byte into the running hash in order, so the same bytes in another order give another
// hash. An empty span returns `hash` unchanged.
std::uint64_t Fnv1a(std::uint64_t hash, std::span<const std::uint8_t> bytes) {
  for (std::uint8_t byte : bytes) {
    hash ^= byte;
    hash *= kFnvPrime;
  }
  return hash;
}

// Reads `size` bytes from `offset` as a little-endian number: bytes 0x34 0x12 with size 2 give
// 0x1234. The caller keeps offset + size inside the span.
std::uint64_t GetLittle(std::span<const std::uint8_t> bytes, std::size_t offset, int size) {
  std::uint64_t value = 0;
  for (int i = 0; i < size; ++i)
    value |= static_cast<std::uint64_t>(bytes[offset + i]) << (8 * i);
  return value;
}

// The version 2 checksum: FNV-1a steps over little-endian 64-bit words, in four lanes that take
// every fourth word (so that the multiplications overlap), the bytes after the last whole block
// of four words, then the lanes and the length folded in. Any one changed word changes it.
std::uint64_t WordChecksum(std::span<const std::uint8_t> bytes) {
  constexpr std::size_t kLanes = 4;
  constexpr std::size_t kBlock = kLanes * 8;
  // The lanes start from different seeds, so the same word placed in two different lanes does not
  // give the same contribution.
  std::array<std::uint64_t, kLanes> lanes = {kFnvOffset, kFnvOffset ^ 1, kFnvOffset ^ 2,
                                             kFnvOffset ^ 3};
  // Example: 100 bytes give whole = 96, so three 32-byte blocks go through the lanes and the last
  // 4 bytes go through Fnv1a.
  const std::size_t whole = bytes.size() - bytes.size() % kBlock;
  for (std::size_t at = 0; at < whole; at += kBlock) {
    for (std::size_t lane = 0; lane < kLanes; ++lane)
      lanes[lane] = (lanes[lane] ^ GetLittle(bytes, at + lane * 8, 8)) * kFnvPrime;
  }
  std::uint64_t hash = Fnv1a(kFnvOffset, bytes.subspan(whole));
  for (const std::uint64_t lane : lanes)
    hash = (hash ^ lane) * kFnvPrime;
  return (hash ^ bytes.size()) * kFnvPrime;
}

std::uint64_t Checksum(std::uint8_t version, std::span<const std::uint8_t> bytes) {
  // LiveLength lets through only version 1 and the current version, so any value other than 1 that
  // reaches here came from a version 2 journal.
  return version == 1 ? Fnv1a(kFnvOffset, bytes) : WordChecksum(bytes);
}

void PutLittle(std::vector<std::uint8_t>& out, std::uint64_t value, int size) {
  for (int i = 0; i < size; ++i)
    out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// Fsyncs the folder holding `path`, so that a created or removed folder entry reaches the disk.
// "a/b" syncs "a", "/b" syncs "/", and a bare name syncs ".".
void SyncFolderOf(const std::string& path) {
  auto slash = path.find_last_of('/');
  std::string folder = slash == std::string::npos ? "." : path.substr(0, slash == 0 ? 1 : slash);
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) throw Error(files::IoErrorText(folder));
  // The descriptor is closed before the result is checked, so a failed sync does not leak it.
  int result = ::fsync(fd);
  ::close(fd);
  if (result != 0) throw Error(files::IoErrorText(folder));
}

class DiskJournalLocation : public JournalLocation {
 public:
  explicit DiskJournalLocation(std::string path) : path_(std::move(path)) {}

  std::unique_ptr<RandomAccessFile> OpenExisting() override {
    if (!files::FileExists(path_)) return nullptr;
    return OpenPlain(O_RDWR);
  }

  ~DiskJournalLocation() override {
    // Only a retired journal is removed here; one that was never retired stays on disk for
    // recovery.
    if (!retired_) return;
    // Removing it durably also settles its retirement.
    try {
      Remove();
    } catch (const Error&) {
      // A retired journal left behind rolls nothing back; the next writer removes it.
    }
  }
  DiskJournalLocation(const DiskJournalLocation&) = delete;
  DiskJournalLocation& operator=(const DiskJournalLocation&) = delete;

  std::unique_ptr<RandomAccessFile> Create() override {
    // A journal this location retired is still in the folder, durably: it is written over.
    reused_ = retired_ && files::FileExists(path_);
    retired_ = false;
    // The new journal is synced over the retired one before the file changes again.
    unsettled_ = false;
    // A reused file is opened without truncation; bytes past the new journal's checksum remain,
    // and LiveLength ignores them.
    return reused_ ? OpenUnlockedDiskFile(path_) : OpenPlain(O_RDWR | O_CREAT | O_TRUNC);
  }

  void MakeDurable() override {
    // A reused file's folder entry is already durable from when it was first created, so only a
    // newly created file costs a folder sync.
    if (!reused_) SyncFolderOf(path_);
  }

  void Remove() override {
    // The flags are cleared first, so that if the unlink or the sync throws, the destructor does
    // not try the removal again.
    retired_ = false;
    unsettled_ = false;
    // A journal that is already gone counts as removed; any other unlink failure raises.
    if (::unlink(path_.c_str()) != 0 && errno != ENOENT) throw Error(files::IoErrorText(path_));
    SyncFolderOf(path_);
  }

  void Retire(bool durable) override {
    auto file = OpenUnlockedDiskFile(path_);
    // Zeroing the eight magic bytes is enough to make LiveLength reject the file, and the rest
    // stays in place for reuse.
    file->WriteAt(0, std::array<std::uint8_t, kMagic.size()>{});
    if (durable) file->Flush();
    retired_ = true;
    // Without a flush the zeroed magic may not be on disk yet; SettleRetirement or the next Create
    // clears this flag.
    unsettled_ = !durable;
  }

  void SettleRetirement() override {
    if (!unsettled_) return;
    // The flush goes through a new handle, because the handle in Retire was destroyed when that
    // method returned.
    OpenUnlockedDiskFile(path_)->Flush();
    unsettled_ = false;
  }

 private:
  // The journal is only ever used under the database's own lock, so it takes none itself.
  std::unique_ptr<RandomAccessFile> OpenPlain(int flags) {
    // This open only creates or truncates according to `flags`. Its descriptor is closed at once,
    // and the returned file is opened again by path.
    int fd = ::open(path_.c_str(), flags | O_CLOEXEC, 0644);
    if (fd < 0) throw Error(files::IoErrorText(path_));
    ::close(fd);
    return OpenUnlockedDiskFile(path_);
  }

  std::string path_;
  bool retired_ = false;    // the file holds a retired journal of this location
  bool reused_ = false;     // the journal being written is such a file, written over
  bool unsettled_ = false;  // retired without syncing the overwritten magic
};

// The length of the complete journal at the start of `bytes`; 0 when there is none.
std::uint64_t LiveLength(std::span<const std::uint8_t> bytes) {
  // Rejects input too short for a header and a checksum, input with other magic bytes, and input
  // whose version is neither 1 nor the current one.
  if (bytes.size() < kHeaderSize + 8 ||
      !std::equal(kMagic.begin(), kMagic.begin() + kVersionAt, bytes.begin()) ||
      (bytes[kVersionAt] != 1 && bytes[kVersionAt] != kMagic[kVersionAt])) {
    return 0;
  }
  const std::uint64_t page_size = GetLittle(bytes, 8, 4);
  const std::uint64_t count = GetLittle(bytes, 20, 4);
  // Bounding count by division keeps count * (4 + page_size) from overflowing. Example: with
  // 4096-byte pages, a 12332-byte buffer allows at most (12332 - 32) / 4100 = 3 pages.
  if (page_size == 0 || count > (bytes.size() - kHeaderSize - 8) / (4 + page_size)) return 0;
  // Example: 3 pages of 4096 bytes give 24 + 3 * 4100 + 8 = 12332.
  const std::uint64_t length = kHeaderSize + count * (4 + page_size) + 8;
  // The checksum covers every byte before its own eight and uses the algorithm of the file's
  // version byte.
  if (Checksum(bytes[kVersionAt], bytes.first(length - 8)) != GetLittle(bytes, length - 8, 8)) {
    return 0;
  }
  return length;
}

std::vector<std::uint8_t> ReadAll(RandomAccessFile& journal) {
  // The buffer is sized from Size() and then cut to what ReadAt returned, so a short read leaves
  // no padding.
  std::vector<std::uint8_t> bytes(journal.Size());
  bytes.resize(journal.ReadAt(0, bytes));
  return bytes;
}

}  // namespace

std::unique_ptr<JournalLocation> DiskJournal(const std::string& database_path) {
  return std::make_unique<DiskJournalLocation>(database_path + kJournalSuffix);
}

std::unique_ptr<RandomAccessFile> OpenLeftoverJournal(const std::string& database_path) {
  const std::string path = database_path + kJournalSuffix;
  if (!files::FileExists(path)) return nullptr;
  return OpenUnlockedDiskFile(path, false);
}

std::unique_ptr<RandomAccessFile> MemoryJournal::OpenExisting() {
  if (!exists_) return nullptr;
  return std::make_unique<BorrowedFile>(file_);
}

std::unique_ptr<RandomAccessFile> MemoryJournal::Create() {
  file_.MutableContent().clear();
  exists_ = true;
  return std::make_unique<BorrowedFile>(file_);
}

void WriteJournal(RandomAccessFile& out, std::uint32_t page_size, std::uint64_t original_length,
                  std::span<const SavedPage> pages) {
  // The buffer starts with the magic, so the checksum computed below covers the magic too.
  std::vector<std::uint8_t> bytes(kMagic.begin(), kMagic.end());
  bytes.reserve(kHeaderSize + pages.size() * (4 + page_size) + 8);
  PutLittle(bytes, page_size, 4);
  PutLittle(bytes, original_length, 8);
  PutLittle(bytes, pages.size(), 4);
  for (const auto& page : pages) {
    // This is checked before anything is written, so a page of the wrong size raises with `out`
    // untouched.
    if (page.stored_bytes.size() != page_size) throw Error("Journal page of the wrong size.");
    PutLittle(bytes, page.number, 4);
    bytes.insert(bytes.end(), page.stored_bytes.begin(), page.stored_bytes.end());
  }
  // The checksum covers every byte appended so far, which is the whole journal except the checksum
  // itself.
  PutLittle(bytes, Checksum(kMagic[kVersionAt], bytes), 8);
  // The journal is written at offset 0 without truncating, so the tail of a longer earlier journal
  // may remain after the checksum.
  out.WriteAt(0, bytes);
  out.Flush();
}

bool IsLiveJournal(RandomAccessFile& journal) {
  return LiveLength(ReadAll(journal)) != 0;
}

bool ApplyJournal(RandomAccessFile& journal, RandomAccessFile& database) {
  const std::vector<std::uint8_t> bytes = ReadAll(journal);
  // No header field is read until LiveLength has confirmed the magic, the checksum and that every
  // page lies inside the buffer.
  if (LiveLength(bytes) == 0) return false;
  const std::uint64_t page_size = GetLittle(bytes, 8, 4);
  const std::uint64_t original_length = GetLittle(bytes, 12, 8);
  const std::uint64_t count = GetLittle(bytes, 20, 4);
  const std::span<const std::uint8_t> body(bytes);

  // Pages are written in journal order, so if a page number appears twice, the later copy wins.
  for (std::uint64_t i = 0; i < count; ++i) {
    std::size_t at = kHeaderSize + i * (4 + page_size);
    std::uint64_t number = GetLittle(bytes, at, 4);
    database.WriteAt(number * page_size, body.subspan(at + 4, page_size));
  }
  // Truncating after the writes cuts away whatever the commit appended past the old length.
  database.Truncate(original_length);
  database.Flush();
  return true;
}

namespace {

class CommittedView : public RandomAccessFile {
 public:
  CommittedView(std::unique_ptr<RandomAccessFile> database, std::vector<std::uint8_t> journal)
      : database_(std::move(database)), journal_(std::move(journal)) {
    // LastCommittedView has already checked the journal, so these fields and every page offset
    // below lie inside journal_.
    page_size_ = GetLittle(journal_, 8, 4);
    length_ = GetLittle(journal_, 12, 8);
    const std::uint64_t count = GetLittle(journal_, 20, 4);
    for (std::uint64_t i = 0; i < count; ++i) {
      const std::size_t at = kHeaderSize + i * (4 + page_size_);
      // A page saved twice maps to its later copy, which matches what ApplyJournal would leave.
      saved_[GetLittle(journal_, at, 4)] = at + 4;
    }
  }

  std::uint64_t Size() const override { return length_; }

  std::size_t ReadAt(std::uint64_t offset, std::span<std::uint8_t> out) override {
    // Reads at or past the old length return nothing, even when the current file is longer.
    if (offset >= length_) return 0;
    out = out.first(std::min<std::uint64_t>(out.size(), length_ - offset));
    const std::size_t got = database_->ReadAt(offset, out);
    // Where the current file is shorter than the old length, the gap reads as zeros before the
    // saved pages are laid over it.
    std::fill(out.begin() + static_cast<std::ptrdiff_t>(got), out.end(), std::uint8_t{0});
    // Visits every page the read overlaps. Example: with page size 4096, offset 5000 and 8192
    // bytes, pages 1 to 3 are visited, and for page 1 only bytes 5000 to 8191 can come from the
    // journal.
    for (std::uint64_t page = offset / page_size_; page * page_size_ < offset + out.size();
         ++page) {
      const auto saved = saved_.find(page);
      if (saved == saved_.end()) continue;
      // start and end clip the page to the part that lies inside this read.
      const std::uint64_t start = std::max(offset, page * page_size_);
      const std::uint64_t end = std::min(offset + out.size(), (page + 1) * page_size_);
      std::copy_n(
          journal_.begin() + static_cast<std::ptrdiff_t>(saved->second + start - page * page_size_),
          end - start, out.begin() + static_cast<std::ptrdiff_t>(start - offset));
    }
    // Returns the clamped length, since every byte up to it has been filled from the file, from
    // zeros or from the journal.
    return out.size();
  }

  void WriteAt(std::uint64_t, std::span<const std::uint8_t>) override { ReadOnly(); }
  void Flush() override { ReadOnly(); }
  void Truncate(std::uint64_t) override { ReadOnly(); }

 private:
  [[noreturn]] static void ReadOnly() {
    throw Error("The database is read through the journal of an unfinished transaction.");
  }

  std::unique_ptr<RandomAccessFile> database_;
  std::vector<std::uint8_t> journal_;
  std::uint64_t page_size_ = 0;
  std::uint64_t length_ = 0;
  std::map<std::uint64_t, std::size_t> saved_;  // page -> offset of its bytes in the journal
};

}  // namespace

std::unique_ptr<RandomAccessFile> LastCommittedView(std::unique_ptr<RandomAccessFile> database,
                                                    RandomAccessFile& journal) {
  std::vector<std::uint8_t> bytes = ReadAll(journal);
  // Checked here so that CommittedView can read the header fields without bounds tests.
  if (LiveLength(bytes) == 0) throw Error("The journal is not complete.");
  return std::make_unique<CommittedView>(std::move(database), std::move(bytes));
}

void RecoverFromJournal(JournalLocation& location, RandomAccessFile& database) {
  auto journal = location.OpenExisting();
  if (!journal) return;
  ApplyJournal(*journal, database);
  // The journal handle is closed before its file is removed.
  journal.reset();
  // This runs whether or not ApplyJournal rolled anything back, so an incomplete journal is
  // discarded as well.
  location.Remove();
}

}  // namespace vellutab::accessdb
