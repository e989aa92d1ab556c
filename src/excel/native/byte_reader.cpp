/*
 * Implements the bounds-checked little-endian reads over a borrowed byte span. The moving reads
 * (U8, U16, U32, Bytes, Skip) check through Need or the absolute readers U16At and U32At before
 * advancing the position, so when one of them fails the position is unchanged.
 */
#include "excel/native/byte_reader.h"

#include <cstring>

#include "platform/error.h"

namespace vellutab {

void ByteReader::Need(std::size_t count) const {
  // Written as a subtraction so a huge count cannot wrap around.
  if (count > data_.size() - pos_) throw Error("Unexpected end of data");
}

// An offset equal to the size is accepted and leaves the reader at its end.
void ByteReader::Seek(std::size_t offset) {
  if (offset > data_.size()) throw Error("Unexpected end of data");
  pos_ = offset;
}

void ByteReader::Skip(std::size_t count) {
  Need(count);
  pos_ += count;
}

std::uint8_t ByteReader::U8() {
  Need(1);
  return data_[pos_++];
}

std::uint16_t ByteReader::U16() {
  const std::uint16_t value = U16At(pos_);
  pos_ += 2;
  return value;
}

std::uint32_t ByteReader::U32() {
  const std::uint32_t value = U32At(pos_);
  pos_ += 4;
  return value;
}

// The low word is read first; if the high half is cut short, the position has already moved four
// bytes when Error is raised.
std::uint64_t ByteReader::U64() {
  const std::uint64_t low = U32();
  const std::uint64_t high = U32();
  return low | (high << 32);
}

// memcpy reinterprets the 64 bits as an IEEE double, for example 0x3FF0000000000000 gives 1.0.
double ByteReader::F64() {
  const std::uint64_t bits = U64();
  double value = 0;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

std::span<const std::uint8_t> ByteReader::Bytes(std::size_t count) {
  Need(count);
  // The span points into the caller's data and lives only as long as that storage does.
  const auto out = data_.subspan(pos_, count);
  pos_ += count;
  return out;
}

std::uint16_t ByteReader::U16At(std::size_t offset) const {
  // The offset is checked first so that size minus offset cannot wrap; with size 5 and offset 4,
  // only one byte remains and Error is raised.
  if (offset > data_.size() || data_.size() - offset < 2) throw Error("Unexpected end of data");
  return static_cast<std::uint16_t>(data_[offset] | (data_[offset + 1] << 8));
}

std::uint32_t ByteReader::U32At(std::size_t offset) const {
  if (offset > data_.size() || data_.size() - offset < 4) throw Error("Unexpected end of data");
  return static_cast<std::uint32_t>(data_[offset]) |
         (static_cast<std::uint32_t>(data_[offset + 1]) << 8) |
         (static_cast<std::uint32_t>(data_[offset + 2]) << 16) |
         (static_cast<std::uint32_t>(data_[offset + 3]) << 24);
}

}  // namespace vellutab
