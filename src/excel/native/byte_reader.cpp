#include "excel/native/byte_reader.h"

#include <cstring>

#include "platform/error.h"

namespace vellutab {

void ByteReader::Need(std::size_t count) const {
  // Written as a subtraction so a huge count cannot wrap around.
  if (count > data_.size() - pos_) throw Error("Unexpected end of data");
}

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

std::uint64_t ByteReader::U64() {
  const std::uint64_t low = U32();
  const std::uint64_t high = U32();
  return low | (high << 32);
}

double ByteReader::F64() {
  const std::uint64_t bits = U64();
  double value = 0;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

std::span<const std::uint8_t> ByteReader::Bytes(std::size_t count) {
  Need(count);
  const auto out = data_.subspan(pos_, count);
  pos_ += count;
  return out;
}

std::uint16_t ByteReader::U16At(std::size_t offset) const {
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

void AppendCodePoint(std::string& out, std::uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

void AppendUtf16Unit(std::string& out, std::uint16_t unit, std::uint16_t& pending_high) {
  if (unit >= 0xD800 && unit <= 0xDBFF) {
    if (pending_high != 0) AppendCodePoint(out, 0xFFFD);
    pending_high = unit;
    return;
  }
  if (unit >= 0xDC00 && unit <= 0xDFFF) {
    if (pending_high != 0) {
      AppendCodePoint(out, 0x10000 + ((pending_high - 0xD800u) << 10) + (unit - 0xDC00u));
      pending_high = 0;
    } else {
      AppendCodePoint(out, 0xFFFD);
    }
    return;
  }
  if (pending_high != 0) {
    AppendCodePoint(out, 0xFFFD);
    pending_high = 0;
  }
  AppendCodePoint(out, unit);
}

}  // namespace vellutab
