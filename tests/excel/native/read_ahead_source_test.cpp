#include "excel/native/read_ahead_source.h"

#include <string>

#include <gtest/gtest.h>

#include "platform/error.h"

namespace vellutab {
namespace {

// Hands out its text a few bytes at a time, then raises when told to.
class TrickleSource : public TXmlSource {
 public:
  TrickleSource(std::string text, bool raise_at_end)
      : text_(std::move(text)), raise_(raise_at_end) {}
  std::size_t Read(char* buffer, std::size_t capacity) override {
    if (at_ == text_.size()) {
      if (raise_) throw Error("the part is damaged");
      return 0;
    }
    const std::size_t count = std::min({capacity, text_.size() - at_, std::size_t{3}});
    text_.copy(buffer, count, at_);
    at_ += count;
    return count;
  }

 private:
  std::string text_;
  std::size_t at_ = 0;
  bool raise_;
};

std::string Pattern(std::size_t size) {
  std::string text;
  for (std::size_t i = 0; i < size; ++i)
    text += static_cast<char>('a' + i % 26);
  return text;
}

// Every byte arrives once and in order, whatever the sizes of blocks and reads; an error of the
// inner source comes after the bytes read before it.
TEST(ReadAheadSource, HandsOnEveryByteInOrderAndTheErrorAfterThem) {
  for (const std::size_t size : {0, 1, 7, 8, 15, 16, 17, 100}) {
    for (const bool raise : {false, true}) {
      for (const std::size_t capacity : {1, 5, 64}) {
        SCOPED_TRACE(std::to_string(size) + (raise ? " raising" : "") + " by " +
                     std::to_string(capacity));
        TrickleSource inner(Pattern(size), raise);
        TReadAheadSource source(inner, 8, 2);
        std::string got;
        std::string error;
        try {
          char buffer[64];
          for (std::size_t n; (n = source.Read(buffer, capacity)) != 0;)
            got.append(buffer, n);
        } catch (const Error& e) {
          error = e.what();
        }
        EXPECT_EQ(got, Pattern(size));
        EXPECT_EQ(error, raise ? "the part is damaged" : "");
      }
    }
  }
}

TEST(ReadAheadSource, StopsWhenLeftInTheMiddle) {
  TrickleSource inner(Pattern(10000), false);
  {
    TReadAheadSource source(inner, 16, 2);
    char byte = 0;
    ASSERT_EQ(source.Read(&byte, 1), 1u);
    EXPECT_EQ(byte, 'a');
  }
  TReadAheadSource never_read(inner);  // a source never read starts no thread
}

}  // namespace
}  // namespace vellutab
