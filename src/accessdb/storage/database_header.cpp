/*
 * Decodes and encodes page 0 of Jet 4 and ACE files. Decoding checks the format name and version
 * byte and removes a fixed mask from a copy of the masked region. It then reads the code page,
 * database key, sort settings and creation date. Next it reads either the password text, masked
 * again by the creation date, or the length-prefixed encryption description of an encrypted file.
 * Encoding builds the same layout in reverse order: plain fields and the date-masked password
 * first, then the fixed mask, then the fields written after it. HeaderMask is computed once and
 * shared by both directions.
 */
#include "accessdb/storage/database_header.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>
#include <vector>

#include "accessdb/storage/byte_reader.h"
#include "accessdb/storage/byte_writer.h"
#include "accessdb/storage/rc4.h"
#include "accessdb/storage/text_codec.h"
#include "platform/error.h"
#include "platform/unicode.h"

namespace vellutab::accessdb {

namespace {

std::array<std::uint8_t, kMaskedSize> MakeMask() {
  // The mask is the RC4 key stream of a fixed key: generated, not typed in.
  std::array<std::uint8_t, kMaskedSize> mask{};
  const std::array<std::uint8_t, 4> key = {0xC7, 0xDA, 0x39, 0x6B};
  Rc4Apply(key, mask);
  return mask;
}

}  // namespace

std::span<const std::uint8_t, kMaskedSize> HeaderMask() {
  // A function-local static is built once, on first call, and C++ makes that first initialisation
  // thread-safe.
  static const std::array<std::uint8_t, kMaskedSize> mask = MakeMask();
  return mask;
}

DatabaseHeader DecodeDatabaseHeader(std::span<const std::uint8_t> page0) {
  // The page must be a full header page whose first byte is zero.
  if (page0.size() < kHeaderPageSize || page0[0] != 0x00) {
    throw Error("The file is not an Access database.");
  }
  std::string_view name(reinterpret_cast<const char*>(page0.data() + kFormatNameOffset),
                        kFormatNameSize);
  DatabaseHeader header;
  if (name == "Standard Jet DB") {
    header.is_ace = false;
  } else if (name == "Standard ACE DB") {
    header.is_ace = true;
  } else {
    throw Error("The file is not an Access database.");
  }
  std::uint8_t version = page0[kVersionOffset];
  // Version byte 0 is the Jet 3 format; anything above the newest known ACE version is refused as
  // well.
  if (version == 0) throw Error("Access 97 (Jet 3) databases are not supported.");
  if (version > static_cast<std::uint8_t>(FileFormat::kAce17)) {
    throw Error("The Access database version " + std::to_string(version) + " is not supported.");
  }
  header.format = static_cast<FileFormat>(version);

  // Unmasking works on a copy, so the caller's page bytes stay untouched.
  std::vector<std::uint8_t> unmasked(page0.begin(), page0.begin() + kHeaderPageSize);
  auto mask = HeaderMask();
  for (std::size_t i = 0; i < kMaskedSize; ++i)
    unmasked[kMaskedOffset + i] ^= mask[i];
  ByteReader reader(unmasked, 0);

  header.code_page = reader.U16(kCodePageOffset);
  header.database_key = reader.U32(kDatabaseKeyOffset);
  header.sort_order = reader.U16(kSortOrderOffset);
  header.sort_version = reader.U8(kSortVersionOffset);
  header.creation_date = reader.F64(kCreationDateOffset);

  if (!header.Encrypted()) {
    std::array<std::uint8_t, kPasswordSize> password{};
    auto stored = reader.Bytes(kPasswordOffset, kPasswordSize);
    // The date mask is the creation date's whole-day count as a 32-bit integer; a garbled date
    // must not turn into undefined behaviour, so clamp before converting.
    double date = std::clamp(header.creation_date, -2147483648.0, 2147483647.0);
    if (date != date) date = 0;  // NaN
    // Example: a creation date of 36526.75 truncates to 36526 = 0x8EAE, so the password bytes are
    // XORed with AE 8E 00 00 repeating.
    auto date_bits = static_cast<std::uint32_t>(static_cast<std::int32_t>(date));
    for (std::size_t i = 0; i < kPasswordSize; ++i) {
      password[i] = stored[i] ^ static_cast<std::uint8_t>(date_bits >> (8 * (i % 4)));
    }
    std::size_t units = 0;
    // The password ends at the first UTF-16 unit whose two bytes are both zero, after at most half
    // the slot's byte size.
    while (units < kPasswordSize / 2 && (password[2 * units] | password[2 * units + 1]) != 0) {
      ++units;
    }
    header.password =
        unicode::Utf16LeToUtf8(std::span<const std::uint8_t>(password).first(2 * units));
  } else {
    // The encryption description is stored as a 16-bit length followed by that many bytes.
    std::size_t length = reader.U16(kEncryptionInfoOffset);
    auto info = reader.Bytes(kEncryptionInfoOffset + 2, length);
    header.encryption_info.assign(info.begin(), info.end());
  }
  return header;
}

namespace {

// Fixed content of every engine-made header, at unmasked offsets.
constexpr std::size_t kLeadOffset = 0x01;          // 01 00 00
constexpr std::size_t kMagicOffset = 0x18;         // 0x100, then 0x101
constexpr std::size_t kCatalogPagesOffset = 0x20;  // TDEF pages of the four core system tables
constexpr std::size_t kEngineMarkOffset = 0x6A;    // differs between Jet 4 and ACE
constexpr std::size_t kTrailerOffset = 0x98;       // 0x654, "4.0"
constexpr std::size_t kCommitTableOffset = 0xE00;
constexpr std::size_t kCommitSlots = 256;

}  // namespace

std::vector<std::uint8_t> EncodeDatabaseHeader(const DatabaseHeader& header) {
  std::vector<std::uint8_t> page(kHeaderPageSize, 0);
  page[kLeadOffset] = 0x01;
  std::string_view name = header.is_ace ? "Standard ACE DB" : "Standard Jet DB";
  std::copy(name.begin(), name.end(), page.begin() + kFormatNameOffset);
  page[kVersionOffset] = static_cast<std::uint8_t>(header.format);
  if (header.format == FileFormat::kAce14) page[kVersionOffset + 1] = 0x01;

  PutU32(page, kMagicOffset, 0x100);
  PutU32(page, kMagicOffset + 4, 0x101);
  // The four slots receive page numbers 2, 3, 4 and 5.
  for (std::size_t i = 0; i < 4; ++i)
    PutU32(page, kCatalogPagesOffset + 4 * i, static_cast<std::uint32_t>(2 + i));
  page[kCodePageOffset] = static_cast<std::uint8_t>(header.code_page);
  page[kCodePageOffset + 1] = static_cast<std::uint8_t>(header.code_page >> 8);
  PutU32(page, kEngineMarkOffset, header.is_ace ? 0x11A6 : 0x261C);
  page[kSortOrderOffset] = static_cast<std::uint8_t>(header.sort_order);
  page[kSortOrderOffset + 1] = static_cast<std::uint8_t>(header.sort_order >> 8);
  page[kSortVersionOffset] = header.sort_version;
  std::memcpy(page.data() + kCreationDateOffset, &header.creation_date, sizeof(double));

  std::string password = unicode::Utf8ToUtf16(header.password, false);  // UTF-16LE bytes
  if (header.is_ace && !password.empty()) {
    throw Error("An .accdb header holds no password text; an .accdb password means encryption.");
  }
  const bool encrypted = header.database_key != 0;
  // A database key and an encryption description must come together, and encryption is accepted
  // only for ACE.
  if (encrypted != !header.encryption_info.empty() || (encrypted && !header.is_ace)) {
    throw Error("A database key needs an .accdb encryption description, and the other way round.");
  }
  // The description plus its 2-byte length must end before the commit table.
  if (kEncryptionInfoOffset + 2 + header.encryption_info.size() > kCommitTableOffset) {
    throw Error("The encryption description does not fit on the header page.");
  }
  PutU32(page, kDatabaseKeyOffset, header.database_key);
  // The limit is compared in UTF-16 bytes.
  if (password.size() > kPasswordSize) {
    throw Error("The database password is longer than 20 characters.");
  }
  double date = std::clamp(header.creation_date, -2147483648.0, 2147483647.0);
  auto date_bits = static_cast<std::uint32_t>(static_cast<std::int32_t>(date));
  // The slot is always date-masked, so that "no password" unmasks to zeros in both formats.
  // Access fills the slot of an encrypted file with the key's low byte (observed, meaning
  // unknown); a Jet 4 file keeps its password text there.
  const auto filler = static_cast<std::uint8_t>(encrypted ? header.database_key : 0);
  for (std::size_t i = 0; i < kPasswordSize; ++i) {
    // Bytes past the password hold the filler before the date mask is applied, so a Jet 4 file
    // without a password unmasks to zeros.
    auto plain = i < password.size() ? static_cast<std::uint8_t>(password[i]) : filler;
    page[kPasswordOffset + i] = plain ^ static_cast<std::uint8_t>(date_bits >> (8 * (i % 4)));
  }
  // The fixed mask goes on last, the reverse of decoding, which removes it first.
  auto mask = HeaderMask();
  for (std::size_t i = 0; i < kMaskedSize; ++i)
    page[kMaskedOffset + i] ^= mask[i];

  // These fields are written after the mask is applied, so they are stored exactly as written.
  PutU32(page, kTrailerOffset, 0x654);
  if (encrypted) {
    PutU16(page, kEncryptionInfoOffset, static_cast<std::uint16_t>(header.encryption_info.size()));
    std::copy(header.encryption_info.begin(), header.encryption_info.end(),
              page.begin() + kEncryptionInfoOffset + 2);
  }
  // Four bytes are copied, so the text's terminating zero is stored too.
  std::copy_n("4.0", 4, page.begin() + kTrailerOffset + 4);
  // The second byte of every commit slot is set to 0x01, and so is the first byte of slot 0.
  for (std::size_t slot = 0; slot < kCommitSlots; ++slot)
    page[kCommitTableOffset + 2 * slot + 1] = 0x01;
  page[kCommitTableOffset] = 0x01;
  return page;
}

// Each enum value maps to a fixed name; a value outside the enum falls through to "unknown".
const char* FileFormatName(FileFormat format) {
  switch (format) {
    case FileFormat::kJet3:
      return "Jet 3 (Access 97)";
    case FileFormat::kJet4:
      return "Jet 4 (Access 2000-2003)";
    case FileFormat::kAce12:
      return "ACE 12 (Access 2007)";
    case FileFormat::kAce14:
      return "ACE 14 (Access 2010)";
    case FileFormat::kAce15:
      return "ACE 15 (Access 2013)";
    case FileFormat::kAce16:
      return "ACE 16 (Access 2016)";
    case FileFormat::kAce17:
      return "ACE 17 (Access 2019 and later)";
  }
  return "unknown";
}

}  // namespace vellutab::accessdb
