#pragma once

// Page 0, the database definition page of Jet 4 (.mdb) and ACE (.accdb) files.
// Follows the Jet/ACE file-format notes (mdbtools HACKING "Database Definition Page", Jackcess
// JetFormat); offsets from the start of the file:
//
//   offset  size  meaning
//   0x00    1     page type 0x00
//   0x04    15    "Standard Jet DB" (.mdb) or "Standard ACE DB" (.accdb)
//   0x14    1     version: 0 Jet 3, 1 Jet 4, 2 ACE 12, 3 ACE 14, 4 ACE 15, 5 ACE 16, 6 ACE 17
//   0x18    128   masked region: XOR with the RC4 key stream of C7 DA 39 6B; inside it:
//   0x3C    2       default code page
//   0x3E    4       database key (non-zero: pages are encoded / the file is encrypted)
//   0x42    40      Jet 4 password, UTF-16LE, XOR-ed again with the creation date (see below)
//   0x6E    2       default sort order LCID
//   0x71    1       sort order version (0 "General Legacy", 1 "General")
//   0x72    8       creation date, OLE automation date (days since 1899-12-30)
//   0x98    4     0x654, then "4.0" NUL at 0x9C (unmasked)
//   0x299   2+n   encrypted .accdb only: length n, then the encryption description
//                 (agile_encryption.h)
//   0xE00   512   commit-byte table: 256 two-byte slots, unused ones 00 01
//
// The password bytes are additionally XOR-ed with the four little-endian bytes of the creation
// date truncated to a 32-bit integer, repeated; a file without a password thus shows that pattern.
// Encrypted .accdb files hold no password there: Access-made ones show the low byte of the database
// key repeated under the same date mask.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace vellutab::accessdb {

enum class FileFormat : std::uint8_t {
  kJet3 = 0,
  kJet4 = 1,
  kAce12 = 2,  // Access 2007
  kAce14 = 3,  // Access 2010
  kAce15 = 4,  // listed for Access 2013, never seen in files
  kAce16 = 5,  // Access 2016
  kAce17 = 6,  // Access 2019 and later
};

inline constexpr std::size_t kHeaderPageSize = 4096;
inline constexpr std::size_t kMaskedOffset = 0x18;
inline constexpr std::size_t kMaskedSize = 128;
inline constexpr std::size_t kFormatNameOffset = 0x04;
inline constexpr std::size_t kFormatNameSize = 15;
inline constexpr std::size_t kVersionOffset = 0x14;
inline constexpr std::size_t kCodePageOffset = 0x3C;
inline constexpr std::size_t kDatabaseKeyOffset = 0x3E;
inline constexpr std::size_t kPasswordOffset = 0x42;
inline constexpr std::size_t kPasswordSize = 40;  // 20 UTF-16 code units
inline constexpr std::size_t kSortOrderOffset = 0x6E;
inline constexpr std::size_t kSortVersionOffset = 0x71;
inline constexpr std::size_t kCreationDateOffset = 0x72;
inline constexpr std::size_t kEncryptionInfoOffset = 0x299;

struct DatabaseHeader {
  FileFormat format = FileFormat::kJet4;
  bool is_ace = false;  // "Standard ACE DB"
  std::uint16_t code_page = 0;
  std::uint32_t database_key = 0;
  std::uint16_t sort_order = 0;   // LCID, 1033 = General
  std::uint8_t sort_version = 0;  // 0 General Legacy, 1 General
  double creation_date = 0;       // OLE automation date
  // UTF-8; empty when none is set. Only Jet 4 enforces it; an unencrypted .accdb made by Access
  // holds an empty one, an encrypted .accdb none (the slot is left undecoded).
  std::string password;
  // Encrypted .accdb only: the encryption description stored after its length at 0x299.
  std::vector<std::uint8_t> encryption_info;

  // True when pages other than page 0 are Jet 4 RC4-encoded.
  bool PagesEncoded() const { return !is_ace && database_key != 0; }
  // True when the whole file is encrypted with a password (ACE only).
  bool Encrypted() const { return is_ace && database_key != 0; }
};

// The 128 bytes XOR-ed over the header region at 0x18.
std::span<const std::uint8_t, kMaskedSize> HeaderMask();

// Decodes page 0. Raises Error when the bytes are not a Jet 4 / ACE database header ("not an
// Access database", "Jet 3 files are not supported").
DatabaseHeader DecodeDatabaseHeader(std::span<const std::uint8_t> page0);

// Page 0 of a new file described by `header` (format, code page, sort order, creation date, Jet 4
// password, and for an encrypted .accdb the database key and encryption description), with the
// constants engine-made files carry: the catalog's TDEF pages 2-5 and the commit-byte table at
// 0xE00. Raises Error for a password longer than 20 UTF-16 code units, for a password text on an
// ACE file (there a password means encryption), for a database key without an encryption
// description or the other way round, and for a description too long for page 0.
std::vector<std::uint8_t> EncodeDatabaseHeader(const DatabaseHeader& header);

// Human-readable name of the format ("Jet 4 (Access 2000-2003)", ...).
const char* FileFormatName(FileFormat format);

}  // namespace vellutab::accessdb
