#include "accessdb/storage/properties.h"

#include <cstring>

#include "accessdb/storage/byte_reader.h"
#include "accessdb/storage/text_codec.h"
#include "accessdb/storage/value_decoder.h"
#include "platform/text.h"
#include "platform/unicode.h"

namespace vellutab::accessdb {

namespace {

constexpr char kMagic[] = "MR2";  // followed by NUL: 4 bytes
constexpr std::size_t kMagicSize = 4;
constexpr std::size_t kChunkHeaderSize = 6;  // length (4) + type (2)
constexpr std::uint16_t kNamePoolChunk = 0x80;
constexpr std::size_t kEntryHeaderSize = 8;  // length 2, DDL 1, type 1, name 2, value length 2

std::string Utf16(std::span<const std::uint8_t> bytes) {
  return unicode::Utf16LeToUtf8(bytes);
}

Value PropertyValue(ColumnType type, std::span<const std::uint8_t> bytes, const ByteReader& where) {
  ByteReader reader(bytes, where.Page());
  Value value;
  switch (type) {
    case ColumnType::kBoolean:
      // Unlike in rows, a property keeps its Yes/No value in a byte of its own.
      value.kind = ValueKind::kBoolean;
      value.integer = bytes.empty() ? 0 : (reader.U8(0) != 0 ? 1 : 0);
      return value;
    case ColumnType::kText:
    case ColumnType::kMemo:
      value.kind = ValueKind::kText;
      value.bytes = DecodeStoredText(bytes);
      return value;
    default:
      break;
  }
  if (auto fixed = DecodeFixedSizeValue(type, reader)) return *fixed;
  value.kind = ValueKind::kBinary;
  value.bytes.assign(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  return value;
}

}  // namespace

const Property* PropertyBlock::Find(std::string_view property_name) const {
  for (const auto& property : properties) {
    if (text::SameText(property.name, property_name)) return &property;
  }
  return nullptr;
}

std::vector<PropertyBlock> DecodeProperties(std::span<const std::uint8_t> blob) {
  std::vector<PropertyBlock> blocks;
  if (blob.empty()) return blocks;
  ByteReader reader(blob);
  if (std::memcmp(reader.Bytes(0, kMagicSize).data(), kMagic, kMagicSize) != 0) {
    reader.Fail("a property blob lacks its signature");
  }
  std::vector<std::string> names;
  std::size_t offset = kMagicSize;
  while (offset < blob.size()) {
    std::uint32_t chunk_length = reader.U32(offset);
    std::uint16_t type = reader.U16(offset + 4);
    if (chunk_length < kChunkHeaderSize) reader.Fail("a property chunk is too short");
    ByteReader chunk = reader.Sub(offset, chunk_length);
    if (type == kNamePoolChunk) {
      for (std::size_t at = kChunkHeaderSize; at < chunk.Size();) {
        std::uint16_t length = chunk.U16(at);
        names.push_back(Utf16(chunk.Bytes(at + 2, length)));
        at += 2u + length;
      }
    } else if (type == 0x00 || type == 0x01) {
      PropertyBlock block;
      std::uint16_t name_length = chunk.U16(kChunkHeaderSize + 4);
      block.name = Utf16(chunk.Bytes(kChunkHeaderSize + 6, name_length));
      for (std::size_t at = kChunkHeaderSize + 6 + name_length; at < chunk.Size();) {
        std::uint16_t entry_length = chunk.U16(at);
        if (entry_length < kEntryHeaderSize) chunk.Fail("a property entry is too short");
        ByteReader entry = chunk.Sub(at, entry_length);
        Property property;
        property.ddl = entry.U8(2) != 0;
        std::uint8_t type_code = entry.U8(3);
        property.type = static_cast<ColumnType>(type_code);
        std::uint16_t name_index = entry.U16(4);
        if (name_index >= names.size()) entry.Fail("a property names a missing pool entry");
        property.name = names[name_index];
        property.value = PropertyValue(property.type, entry.Bytes(8, entry.U16(6)), entry);
        block.properties.push_back(std::move(property));
        at += entry_length;
      }
      blocks.push_back(std::move(block));
    }
    offset += chunk_length;
  }
  return blocks;
}

}  // namespace vellutab::accessdb
