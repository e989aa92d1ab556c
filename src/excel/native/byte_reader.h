#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace vellutab {

// The one way the workbook decoders look at bytes taken from a file. Every read checks the
// remaining length first and raises Error ("Unexpected end of data") instead of reading past the
// end; values are little-endian as in every Microsoft binary format.
class ByteReader {
 public:
  ByteReader() = default;
  explicit ByteReader(std::span<const std::uint8_t> data) : data_(data) {}

  std::size_t Size() const { return data_.size(); }
  std::size_t Position() const { return pos_; }
  std::size_t Remaining() const { return data_.size() - pos_; }
  bool AtEnd() const { return pos_ >= data_.size(); }

  // Moves to an absolute offset; offsets past the end raise Error.
  void Seek(std::size_t offset);
  void Skip(std::size_t count);

  std::uint8_t U8();
  std::uint16_t U16();
  std::uint32_t U32();
  std::uint64_t U64();
  double F64();
  // The next `count` bytes, without copying.
  std::span<const std::uint8_t> Bytes(std::size_t count);

  // Little-endian values at an absolute offset, checked the same way; the position is unchanged.
  std::uint16_t U16At(std::size_t offset) const;
  std::uint32_t U32At(std::size_t offset) const;

 private:
  void Need(std::size_t count) const;

  std::span<const std::uint8_t> data_;
  std::size_t pos_ = 0;
};

}  // namespace vellutab
