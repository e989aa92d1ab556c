#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "excel/native/xml_tokenizer.h"

namespace vellutab {

// A source that reads its inner source ahead on a thread of its own, a few large blocks at a
// time, so that inflating a worksheet overlaps with parsing it. The thread starts at the first
// Read and touches nothing but the inner source, which nobody else may use until this object is
// gone (for a ZIP part: no other part of the package is opened meanwhile). What the inner source
// raises reaches the reader at the point of the bytes where it was raised.
class TReadAheadSource : public TXmlSource {
 public:
  explicit TReadAheadSource(TXmlSource& inner, std::size_t block_size = std::size_t{1} << 18,
                            std::size_t blocks_ahead = 4);
  // Stops the reading thread, even in the middle of the source.
  ~TReadAheadSource() override;
  TReadAheadSource(const TReadAheadSource&) = delete;
  TReadAheadSource& operator=(const TReadAheadSource&) = delete;

  std::size_t Read(char* buffer, std::size_t capacity) override;
  std::string_view Name() const override { return inner_.Name(); }

 private:
  void ReadAhead();

  TXmlSource& inner_;
  const std::size_t block_size_;
  const std::size_t blocks_ahead_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::string> ready_;   // blocks read, oldest first
  std::vector<std::string> spare_;  // emptied blocks, reused
  bool finished_ = false;           // the inner source ended or raised
  bool stopping_ = false;
  std::exception_ptr error_;
  std::string current_;  // the block being handed out
  std::size_t at_ = 0;
  std::thread thread_;
};

}  // namespace vellutab
