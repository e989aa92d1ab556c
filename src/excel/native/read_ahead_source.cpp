/*
 * Serves the inner source's bytes through a background thread that fills fixed-size blocks ahead
 * of the reader. The thread and Read share a queue of ready blocks and a pool of emptied ones
 * under one mutex, and each side wakes the other through one condition variable.
 */
#include "excel/native/read_ahead_source.h"

#include <algorithm>
#include <cstring>

namespace vellutab {

TReadAheadSource::TReadAheadSource(TXmlSource& inner, std::size_t block_size,
                                   std::size_t blocks_ahead)
    : inner_(inner), block_size_(block_size), blocks_ahead_(blocks_ahead) {}

TReadAheadSource::~TReadAheadSource() {
  {
    const std::lock_guard lock(mutex_);
    // Set under the mutex so the thread's wait predicate cannot miss it; join still waits out any
    // inner Read in progress.
    stopping_ = true;
  }
  changed_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void TReadAheadSource::ReadAhead() {
  for (;;) {
    std::string block;
    {
      std::unique_lock lock(mutex_);
      changed_.wait(lock, [&] { return stopping_ || ready_.size() < blocks_ahead_; });
      if (stopping_) return;
      if (!spare_.empty()) {
        block = std::move(spare_.back());
        spare_.pop_back();
      }
    }
    block.resize(block_size_);
    std::size_t filled = 0;
    std::exception_ptr error;
    try {
      // The inner Read may return less than asked, so it loops until the block is full or the
      // source ends.
      while (filled < block.size()) {
        const std::size_t got = inner_.Read(block.data() + filled, block.size() - filled);
        if (got == 0) break;
        filled += got;
      }
    } catch (...) {
      error = std::current_exception();
    }
    block.resize(filled);
    // A short block marks the end; an error is stored alongside the bytes read before it.
    const bool last = error != nullptr || filled < block_size_;
    {
      const std::lock_guard lock(mutex_);
      if (filled > 0) ready_.push_back(std::move(block));
      finished_ = last;
      error_ = error;
    }
    changed_.notify_all();
    if (last) return;
  }
}

std::size_t TReadAheadSource::Read(char* buffer, std::size_t capacity) {
  if (capacity == 0) return 0;
  if (at_ == current_.size()) {
    // The thread starts lazily, on the first Read.
    if (!thread_.joinable()) thread_ = std::thread([this] { ReadAhead(); });
    std::unique_lock lock(mutex_);
    if (!current_.empty()) spare_.push_back(std::move(current_));
    current_.clear();
    at_ = 0;
    changed_.wait(lock, [&] { return !ready_.empty() || finished_; });
    if (ready_.empty()) {
      // The error surfaces only once every earlier block has been handed out.
      if (error_) std::rethrow_exception(error_);
      return 0;
    }
    current_ = std::move(ready_.front());
    ready_.pop_front();
    lock.unlock();
    // Popping freed a slot, so the waiting thread may read on.
    changed_.notify_all();
  }
  const std::size_t count = std::min(capacity, current_.size() - at_);
  std::memcpy(buffer, current_.data() + at_, count);
  at_ += count;
  return count;
}

}  // namespace vellutab
