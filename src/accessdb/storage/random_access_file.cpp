/*
 * Implements the file interface on POSIX descriptors, along with the in-memory and fault-injecting
 * test files. DiskFile reads with pread and writes with pwritev, retrying on EINTR and on short
 * transfers. When it is the sole writer, it caches the file size, raises the cache as writes
 * extend the file and drops it on truncation. OpenDiskFile ties each descriptor to an flock lock
 * that lasts as long as the descriptor, while OpenUnlockedDiskFile takes none. The base
 * WriteGathered falls back to one WriteAt per piece.
 */
#include "accessdb/storage/random_access_file.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <optional>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include "platform/error.h"
#include "platform/files.h"

namespace vellutab::accessdb {

// Pieces are written one by one at consecutive offsets, so if one fails, the pieces before it stay
// written.
void RandomAccessFile::WriteGathered(std::uint64_t offset,
                                     std::span<const std::span<const std::uint8_t>> pieces) {
  for (const auto piece : pieces) {
    WriteAt(offset, piece);
    offset += piece.size();
  }
}

namespace {

class DiskFile : public RandomAccessFile {
 public:
  // `sole_writer`: no other handle changes the file while this one is open (it holds the
  // database's lock), so its size is asked of the system once and then followed here.
  DiskFile(int fd, std::string path, bool sole_writer)
      : fd_(fd), path_(std::move(path)), sole_writer_(sole_writer) {}
  // Closing the descriptor also drops the flock lock taken on it.
  ~DiskFile() override { ::close(fd_); }
  DiskFile(const DiskFile&) = delete;
  DiskFile& operator=(const DiskFile&) = delete;

  std::uint64_t Size() const override {
    if (known_size_) return *known_size_;
    struct stat info {};
    if (::fstat(fd_, &info) != 0) throw Error(files::IoErrorText(path_));
    const auto size = static_cast<std::uint64_t>(info.st_size);
    // The size is cached only for a sole writer; otherwise another handle could change the size
    // between calls.
    if (sole_writer_) known_size_ = size;
    return size;
  }

  // The loop is needed because pread may return fewer bytes than asked. It stops at end of file
  // and returns the count so far, e.g. asking for 4096 bytes 100 bytes before the end returns 100.
  std::size_t ReadAt(std::uint64_t offset, std::span<std::uint8_t> out) override {
    std::size_t done = 0;
    while (done < out.size()) {
      ssize_t got =
          ::pread(fd_, out.data() + done, out.size() - done, static_cast<off_t>(offset + done));
      if (got < 0) {
        if (errno == EINTR) continue;
        throw Error(files::IoErrorText(path_));
      }
      if (got == 0) break;
      done += static_cast<std::size_t>(got);
    }
    return done;
  }

  // Single writes go through the gathered path, so both share its retry and size tracking.
  void WriteAt(std::uint64_t offset, std::span<const std::uint8_t> data) override {
    const std::span<const std::uint8_t> pieces[] = {data};
    WriteGathered(offset, pieces);
  }

  void WriteGathered(std::uint64_t offset,
                     std::span<const std::span<const std::uint8_t>> pieces) override {
    // Empty pieces are left out of the vector list.
    std::vector<iovec> vectors;
    vectors.reserve(pieces.size());
    for (const auto piece : pieces) {
      if (!piece.empty()) {
        // pwritev only reads through the pointer.
        vectors.push_back({const_cast<std::uint8_t*>(piece.data()), piece.size()});
      }
    }
    std::size_t next = 0;
    while (next < vectors.size()) {
      // pwritev takes at most IOV_MAX vectors per call, so a longer list is written in batches of
      // that size.
      const int count = static_cast<int>(std::min<std::size_t>(vectors.size() - next, IOV_MAX));
      ssize_t put = ::pwritev(fd_, vectors.data() + next, count, static_cast<off_t>(offset));
      if (put < 0) {
        if (errno == EINTR) continue;
        throw Error(files::IoErrorText(path_));
      }
      offset += static_cast<std::uint64_t>(put);
      // The cached size only grows, and only when a write ends past it.
      if (known_size_ && offset > *known_size_) known_size_ = offset;
      // Past the pieces written whole; a piece written in part goes on from where it stopped.
      auto done = static_cast<std::size_t>(put);
      // For example, with pieces of 10 and 20 bytes and put == 15, the first piece is passed (done
      // becomes 5) and the second is advanced by 5, leaving 15 bytes to write.
      while (next < vectors.size() && done >= vectors[next].iov_len) {
        done -= vectors[next].iov_len;
        ++next;
      }
      if (done > 0) {
        vectors[next].iov_base = static_cast<std::uint8_t*>(vectors[next].iov_base) + done;
        vectors[next].iov_len -= done;
      }
    }
  }

  void Flush() override {
    if (::fsync(fd_) != 0) throw Error(files::IoErrorText(path_));
  }

  void Truncate(std::uint64_t size) override {
    // Sizes at or above the current size do nothing, which is how Truncate never grows the file.
    if (size >= Size()) return;
    // Whatever happens below, the size is asked of the system again.
    known_size_.reset();
    // The ftruncate call is retried while it is interrupted.
    while (::ftruncate(fd_, static_cast<off_t>(size)) != 0) {
      if (errno != EINTR) throw Error(files::IoErrorText(path_));
    }
  }

 private:
  int fd_;
  std::string path_;
  bool sole_writer_;
  // This is mutable because the const Size() fills it lazily. It is only ever set for a sole
  // writer.
  mutable std::optional<std::uint64_t> known_size_;
};

}  // namespace

// The DiskFile is built before locking, so if the lock attempt throws, its destructor closes the
// descriptor.
std::unique_ptr<RandomAccessFile> OpenDiskFile(const std::string& path, bool writable) {
  int fd = ::open(path.c_str(), (writable ? O_RDWR : O_RDONLY) | O_CLOEXEC);
  if (fd < 0) throw Error(files::IoErrorText(path));
  auto file = std::make_unique<DiskFile>(fd, path, writable);
  // An advisory lock: the one other writer it has to keep out is another copy of this engine.
  while (::flock(fd, (writable ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    if (errno == EWOULDBLOCK) {
      throw Error("The database file \"" + path + "\" is in use by another program.");
    }
    throw Error(files::IoErrorText(path));
  }
  return file;
}

std::unique_ptr<RandomAccessFile> OpenUnlockedDiskFile(const std::string& path, bool writable) {
  int fd = ::open(path.c_str(), (writable ? O_RDWR : O_RDONLY) | O_CLOEXEC);
  if (fd < 0) throw Error(files::IoErrorText(path));
  // Without the lock, another handle may change the file, so sole_writer is false and the size is
  // never cached.
  return std::make_unique<DiskFile>(fd, path, false);
}

// Reading at or past the end returns 0. Otherwise the count is clipped to the bytes left, e.g.
// asking for 10 bytes at offset 95 of 100 gives 5.
std::size_t MemoryFile::ReadAt(std::uint64_t offset, std::span<std::uint8_t> out) {
  if (offset >= content_.size()) return 0;
  std::size_t count = std::min<std::uint64_t>(out.size(), content_.size() - offset);
  std::copy_n(content_.begin() + static_cast<std::ptrdiff_t>(offset), count, out.begin());
  return count;
}

void MemoryFile::WriteAt(std::uint64_t offset, std::span<const std::uint8_t> data) {
  // Writing past the end zero-fills any gap, since resize value-initialises the new bytes.
  if (offset + data.size() > content_.size()) content_.resize(offset + data.size());
  std::copy(data.begin(), data.end(), content_.begin() + static_cast<std::ptrdiff_t>(offset));
}

std::size_t FaultInjectingFile::ReadAt(std::uint64_t offset, std::span<std::uint8_t> out) {
  // The counters start at 0 and fail_read_ defaults to 0, so after the pre-increment nothing
  // matches until FailReadNumber sets n ≥ 1. Only the n-th read fails.
  if (++reads_ == fail_read_) throw Error("Injected read failure");
  // The limit shortens the request, exercising how callers handle short reads.
  if (read_limit_ != 0 && out.size() > read_limit_) out = out.first(read_limit_);
  return inner_->ReadAt(offset, out);
}

void FaultInjectingFile::WriteAt(std::uint64_t offset, std::span<const std::uint8_t> data) {
  if (++writes_ == fail_write_) throw Error("Injected write failure");
  inner_->WriteAt(offset, data);
}

void FaultInjectingFile::WriteGathered(std::uint64_t offset,
                                       std::span<const std::span<const std::uint8_t>> pieces) {
  // A gathered write counts as one write whatever its piece count, and both write paths share
  // writes_.
  if (++writes_ == fail_write_) throw Error("Injected write failure");
  inner_->WriteGathered(offset, pieces);
}

void FaultInjectingFile::Flush() {
  if (++flushes_ == fail_flush_) throw Error("Injected flush failure");
  inner_->Flush();
}

}  // namespace vellutab::accessdb
