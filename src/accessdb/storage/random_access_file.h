#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace vellutab::accessdb {

// The one seam between the engine and the bytes of a database file. Pages are read and written
// through it; tests substitute the in-memory and fault-injecting implementations.
class RandomAccessFile {
 public:
  virtual ~RandomAccessFile() = default;

  // Current size in bytes.
  virtual std::uint64_t Size() const = 0;

  // Reads up to out.size() bytes at `offset`; returns how many were read (fewer only at the end
  // of the file). Raises Error on an I/O failure.
  virtual std::size_t ReadAt(std::uint64_t offset, std::span<std::uint8_t> out) = 0;

  // Writes all of `data` at `offset`, growing the file when needed. Raises Error on failure.
  virtual void WriteAt(std::uint64_t offset, std::span<const std::uint8_t> data) = 0;

  // Writes the pieces one after the other from `offset`, as one write where the file can.
  virtual void WriteGathered(std::uint64_t offset,
                             std::span<const std::span<const std::uint8_t>> pieces);

  // Makes written data durable. Raises Error on failure.
  virtual void Flush() = 0;

  // Cuts the file to `size` bytes (never grows it). Raises Error on failure.
  virtual void Truncate(std::uint64_t size) = 0;
};

// A file on disk, locked for as long as it is open: exclusively when writable, shared otherwise,
// so a writer never runs beside another opener. Raises Error naming the path when it cannot be
// opened, and Error "The database file "<path>" is in use by another program." when the lock is
// held elsewhere.
std::unique_ptr<RandomAccessFile> OpenDiskFile(const std::string& path, bool writable);

// An existing file opened without any lock (files that only live under the lock of a database,
// such as its journal), for reading and writing unless `writable` is false.
std::unique_ptr<RandomAccessFile> OpenUnlockedDiskFile(const std::string& path,
                                                       bool writable = true);

// Forwards to a file owned elsewhere, which must outlive it (tests keep the memory file they hand
// over, to look at it after a simulated failure).
class BorrowedFile : public RandomAccessFile {
 public:
  explicit BorrowedFile(RandomAccessFile& inner) : inner_(inner) {}

  std::uint64_t Size() const override { return inner_.Size(); }
  std::size_t ReadAt(std::uint64_t offset, std::span<std::uint8_t> out) override {
    return inner_.ReadAt(offset, out);
  }
  void WriteAt(std::uint64_t offset, std::span<const std::uint8_t> data) override {
    inner_.WriteAt(offset, data);
  }
  void WriteGathered(std::uint64_t offset,
                     std::span<const std::span<const std::uint8_t>> pieces) override {
    inner_.WriteGathered(offset, pieces);
  }
  void Flush() override { inner_.Flush(); }
  void Truncate(std::uint64_t size) override { inner_.Truncate(size); }

 private:
  RandomAccessFile& inner_;
};

// A file held in memory, starting with `content`.
class MemoryFile : public RandomAccessFile {
 public:
  explicit MemoryFile(std::vector<std::uint8_t> content = {}) : content_(std::move(content)) {}

  std::uint64_t Size() const override { return content_.size(); }
  std::size_t ReadAt(std::uint64_t offset, std::span<std::uint8_t> out) override;
  void WriteAt(std::uint64_t offset, std::span<const std::uint8_t> data) override;
  void Flush() override {}
  void Truncate(std::uint64_t size) override {
    if (size < content_.size()) content_.resize(size);
  }

  const std::vector<std::uint8_t>& Content() const { return content_; }
  std::vector<std::uint8_t>& MutableContent() { return content_; }

 private:
  std::vector<std::uint8_t> content_;
};

// Wraps another file and fails on purpose: the n-th read, write or flush (each counted from 1)
// raises Error, and reads can be cut short. Used to prove that I/O failures end in a clear error.
class FaultInjectingFile : public RandomAccessFile {
 public:
  explicit FaultInjectingFile(std::unique_ptr<RandomAccessFile> inner) : inner_(std::move(inner)) {}

  void FailReadNumber(std::uint64_t n) { fail_read_ = n; }
  void FailWriteNumber(std::uint64_t n) { fail_write_ = n; }
  void FailFlushNumber(std::uint64_t n) { fail_flush_ = n; }
  std::uint64_t Writes() const { return writes_; }
  // Every read returns at most this many bytes (0 = no limit).
  void LimitReads(std::size_t max_bytes) { read_limit_ = max_bytes; }

  std::uint64_t Size() const override { return inner_->Size(); }
  std::size_t ReadAt(std::uint64_t offset, std::span<std::uint8_t> out) override;
  void WriteAt(std::uint64_t offset, std::span<const std::uint8_t> data) override;
  // One write, as far as the failure count goes.
  void WriteGathered(std::uint64_t offset,
                     std::span<const std::span<const std::uint8_t>> pieces) override;
  void Flush() override;
  void Truncate(std::uint64_t size) override { inner_->Truncate(size); }

 private:
  std::unique_ptr<RandomAccessFile> inner_;
  std::uint64_t flushes_ = 0;
  std::uint64_t fail_flush_ = 0;
  std::uint64_t reads_ = 0;
  std::uint64_t writes_ = 0;
  std::uint64_t fail_read_ = 0;
  std::uint64_t fail_write_ = 0;
  std::size_t read_limit_ = 0;
};

}  // namespace vellutab::accessdb
