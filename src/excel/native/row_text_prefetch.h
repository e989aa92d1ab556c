#pragma once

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

// The value texts of a range of a sheet's rows, worked out ahead on a thread of its own while the
// rows before them are loaded, in batches of rows. The thread reads the cells without the store's
// lookup state and renders numbers through its own copy of the number formats, so the owner may
// keep reading the workbook itself meanwhile; nothing may store cells into it until the
// prefetch is destroyed.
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

  const TNativeSheet& Sheet() const { return sheet_; }

  // The value text of (row, column) from 0, for rows asked in ascending order; it lasts until a
  // later row is asked. Nothing for a row before the batch of the last one asked, a cell outside
  // the range, or a row the thread could not read: the caller reads those cells itself (and so
  // meets their error where the thread stopped).
  std::optional<std::string_view> Text(std::uint32_t row, std::uint32_t column);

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
  // Makes the next batch the current one, waiting for it; false when there is none.
  bool Advance();

  const TNativeWorkbook& book_;
  const TNativeSheet& sheet_;
  const TNumberFormatTable formats_;  // the thread's own: rendering fills caches
  const std::uint32_t first_row_;
  const std::uint32_t last_row_;
  const std::uint32_t columns_;
  const std::uint32_t batch_rows_;

  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Batch> ready_;   // under mutex_
  bool stopping_ = false;     // under mutex_
  bool finished_ = false;     // under mutex_: the thread made its last batch
  Batch current_;             // the owner's
  bool has_current_ = false;  // the owner's
  std::thread worker_;
};

}  // namespace vellutab
