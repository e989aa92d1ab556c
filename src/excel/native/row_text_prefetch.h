#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "excel/native/number_formats.h"
#include "excel/native/workbook.h"

namespace vellutab {

// The value texts of a range of a sheet's rows, worked out ahead on a thread of its own, in
// batches of rows, while the rows before them are loaded. The reader never waits for the thread:
// a row it reaches before its batch is ready it reads itself, and the thread then moves on past
// that row. The thread reads the cells without the store's lookup state and renders numbers
// through its own copy of the number formats, so the owner may keep reading the workbook itself
// meanwhile; nothing may store cells into it until the prefetch is destroyed.
class TRowTextPrefetch {
 public:
  // Rows `first_row` to `last_row` and columns 0 to `columns` - 1 of `sheet` (all from 0;
  // `columns` at least 1), in batches of up to `batch_rows` rows and about a megabyte of text; a
  // few batches are kept ready.
  TRowTextPrefetch(const TNativeWorkbook& book, const TNativeSheet& sheet, std::uint32_t first_row,
                   std::uint32_t last_row, std::uint32_t columns, std::uint32_t batch_rows);
  // Stops the thread, waiting for the row it is on.
  ~TRowTextPrefetch();
  TRowTextPrefetch(const TRowTextPrefetch&) = delete;
  TRowTextPrefetch& operator=(const TRowTextPrefetch&) = delete;

  // The value text of (row, column) from 0, for rows asked in ascending order; it lasts until a
  // later row is asked. Nothing when the row's batch is not ready, for a row before the batch of
  // the last one asked, a cell outside the range, or a row the thread could not read: the caller
  // reads those cells itself (and so meets their error where the thread stopped).
  std::optional<std::string_view> Text(std::uint32_t row, std::uint32_t column);
  // True when the owner had to read far more rows itself than the thread gave it: it reads
  // faster than the thread works them out, and the prefetch only costs it.
  bool Behind() const;

 private:
  struct Batch {
    std::uint32_t first_row = 0;
    std::uint32_t rows = 0;
    std::string texts;                // every cell's text, row after row
    std::vector<std::uint32_t> ends;  // where each cell's text ends in `texts`
  };

  void Work();
  // Fills `batch` from its first row on; false when a row could not be read (the batch keeps
  // the rows before it).
  bool Fill(Batch& batch, std::string& buffer);
  // Makes the ready batch holding `row` the current one, dropping the batches before it; false
  // when it is not ready.
  bool TakeBatchFor(std::uint32_t row);

  const TNativeWorkbook& book_;
  const TNativeSheet& sheet_;
  const TNumberFormatTable formats_;  // the thread's own: rendering fills caches
  const std::uint32_t first_row_;
  const std::uint32_t last_row_;
  const std::uint32_t columns_;
  const std::uint32_t batch_rows_;

  std::mutex mutex_;
  std::condition_variable room_;
  std::deque<Batch> ready_;  // under mutex_
  bool stopping_ = false;    // under mutex_
  // The row after the last one the owner had to read itself (0: none yet); the thread's next
  // batch starts a batch ahead of it.
  std::atomic<std::uint64_t> owner_read_up_to_{0};
  // The owner's; no batch taken yet is an empty one at row 0.
  Batch current_;
  std::uint32_t last_asked_ = 0xFFFFFFFF;  // no row has that number
  bool row_ready_ = false;                 // the last row asked is in the current batch
  std::uint64_t rows_served_ = 0;
  std::uint64_t rows_missed_ = 0;
  std::thread worker_;
};

}  // namespace vellutab
