#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace vellutab {

// The two digits of n from 0 to 99 at 2n and 2n + 1.
inline constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// Writes exactly `width` digits of `value` (below 10^width), zeros in front; returns the end.
template <typename T>
char* PutDigits(char* to, T value, int width) {
  char* const end = to + width;
  char* p = end;
  while (p - to >= 2) {
    const auto pair = static_cast<std::size_t>(value % 100) * 2;
    value /= 100;
    p -= 2;
    p[0] = kDigitPairs[pair];
    p[1] = kDigitPairs[pair + 1];
  }
  if (p > to) *to = static_cast<char>('0' + value);  // one digit left
  return end;
}

// The same for a width known when compiling, so the loop unrolls.
template <int Width, typename T>
char* PutDigits(char* to, T value) {
  for (int k = Width - 2; k >= 0; k -= 2) {
    const auto pair = static_cast<std::size_t>(value % 100) * 2;
    value /= 100;
    to[k] = kDigitPairs[pair];
    to[k + 1] = kDigitPairs[pair + 1];
  }
  if constexpr (Width % 2 == 1) to[0] = static_cast<char>('0' + value);  // one digit left
  return to + Width;
}

// Copies `bytes` to `to` one by one, returning the end: the pieces of a number are a few bytes
// long, shorter than a library copy's own setup.
inline char* PutBytes(char* to, std::string_view bytes) {
  for (const char c : bytes)
    *to++ = c;
  return to;
}

// The number of decimal digits of `value` (1 for zero), by halving the range.
inline int DigitCount(std::uint32_t value) {
  if (value < 100'000) {
    if (value < 100) return value < 10 ? 1 : 2;
    return value < 1000 ? 3 : value < 10'000 ? 4 : 5;
  }
  if (value < 10'000'000) return value < 1'000'000 ? 6 : 7;
  return value < 100'000'000 ? 8 : value < 1'000'000'000 ? 9 : 10;
}

// Writes the digits of `value`, no leading zeros ("0" for zero); returns the end. Each length
// has its own unrolled loop.
inline char* PutUnsigned(char* to, std::uint32_t value) {
  switch (DigitCount(value)) {
    case 1:
      return PutDigits<1>(to, value);
    case 2:
      return PutDigits<2>(to, value);
    case 3:
      return PutDigits<3>(to, value);
    case 4:
      return PutDigits<4>(to, value);
    case 5:
      return PutDigits<5>(to, value);
    case 6:
      return PutDigits<6>(to, value);
    case 7:
      return PutDigits<7>(to, value);
    case 8:
      return PutDigits<8>(to, value);
    case 9:
      return PutDigits<9>(to, value);
    default:
      return PutDigits<10>(to, value);
  }
}

// Bytes gathered in a small array and handed to a string in one append: the renderers put many
// pieces of one to a few bytes for every cell, and a string append per piece is a library call
// each. Flush must be called before the string is used again.
class TTextSink {
 public:
  explicit TTextSink(std::string& out) : out_(out) {}
  TTextSink(const TTextSink&) = delete;
  TTextSink& operator=(const TTextSink&) = delete;

  void Put(char c) {
    if (size_ == kCapacity) Flush();
    bytes_[size_++] = c;
  }

  void Put(std::string_view text) {
    // One byte, what most separators are: small enough to stay inline.
    if (text.size() == 1 && size_ < kCapacity) {
      bytes_[size_++] = text[0];
      return;
    }
    PutMany(text);
  }

  // A number of 0 to 99 (a date or clock field) with at least `width` digits, 1 or 2.
  void PutUpTo99(unsigned value, int width) {
    if (kCapacity - size_ < 2) Flush();
    if (value < 10 && width < 2) {
      bytes_[size_++] = static_cast<char>('0' + value);
      return;
    }
    bytes_[size_] = kDigitPairs[2 * std::size_t{value}];
    bytes_[size_ + 1] = kDigitPairs[2 * std::size_t{value} + 1];
    size_ += 2;
  }

  // A number of 0 to 9999 (a year) with four digits, zeros in front.
  void PutFourDigits(unsigned value) {
    if (kCapacity - size_ < 4) Flush();
    const unsigned high = value / 100 * 2;
    const unsigned low = value % 100 * 2;
    bytes_[size_] = kDigitPairs[high];
    bytes_[size_ + 1] = kDigitPairs[high + 1];
    bytes_[size_ + 2] = kDigitPairs[low];
    bytes_[size_ + 3] = kDigitPairs[low + 1];
    size_ += 4;
  }

  // A number of 0 to 9999 with at least `width` (up to 4) digits, zeros in front; false, putting
  // nothing, for any other number or width.
  bool PutShortPadded(long long value, int width) {
    if (value < 0 || value >= 10000 || width > 4) return false;
    const auto v = static_cast<std::size_t>(value);
    const int count = v >= 1000 ? 4 : v >= 100 ? 3 : v >= 10 ? 2 : 1;
    const int shown = count > width ? count : width;
    if (kCapacity - size_ < 4) Flush();
    // All four digits from two pairs, then the last `shown` of them: four bytes are written and
    // the size grows by `shown`.
    const char four[4] = {kDigitPairs[v / 100 * 2], kDigitPairs[v / 100 * 2 + 1],
                          kDigitPairs[v % 100 * 2], kDigitPairs[v % 100 * 2 + 1]};
    std::uint32_t word;
    std::memcpy(&word, four, 4);
    // The first byte in memory is the lowest on a little-endian machine: shifting right drops
    // the leading zeros that are not shown.
    if constexpr (std::endian::native == std::endian::little) {
      word >>= 8 * (4 - shown);
    } else {
      word <<= 8 * (4 - shown);
    }
    std::memcpy(bytes_ + size_, &word, 4);
    size_ += static_cast<std::size_t>(shown);
    return true;
  }

  void Flush() {
    out_.append(bytes_, size_);
    size_ = 0;
  }

  // The string itself, flushed first: for pieces that only append to a string.
  std::string& Out() {
    Flush();
    return out_;
  }

 private:
  // Out of line, so that Put stays small enough to be inlined.
  [[gnu::noinline]] void PutMany(std::string_view text) {
    if (text.size() <= kShortText && text.size() <= kCapacity - size_) {
      // Separators, names and short literals: byte by byte, cheaper than a library copy.
      for (const char c : text)
        bytes_[size_++] = c;
      return;
    }
    if (text.size() > kCapacity - size_) {
      Flush();
      if (text.size() > kCapacity) {
        out_.append(text);
        return;
      }
    }
    std::memcpy(bytes_ + size_, text.data(), text.size());
    size_ += text.size();
  }

  static constexpr std::size_t kCapacity = 120;
  static constexpr std::size_t kShortText = 16;
  std::string& out_;
  std::size_t size_ = 0;
  char bytes_[kCapacity];
};

}  // namespace vellutab
