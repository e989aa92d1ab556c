#pragma once

// Whole-file "agile" encryption of .accdb databases (what Access 2010 and later write when a
// database password is set). The description of the encryption and the handling of the password
// follow MS-OFFCRYPTO (agile encryption: EncryptionInfo, password key encryptor); where it sits
// and how pages are encrypted follow the ACE file-format notes.
//
// On page 0 (which itself is never encrypted), after the 2-byte length at 0x299:
//
//   offset  size  meaning
//   0       2     version major, 4
//   2       2     version minor, 4 (minor 2 with major 2, 3 or 4: the older CryptoAPI schemes)
//   4       4     reserved, 0x40
//   8       n-8   UTF-8 XML: <encryption> with <keyData> (cipher, hash, salt of the file key) and
//                 <keyEncryptors><keyEncryptor uri=".../password"><p:encryptedKey> (spin count,
//                 salt, encrypted verifier hash input and value, encrypted file key)
//
// Password key: H0 = Hash(salt ‖ UTF-16LE password); Hn = Hash(LE32(n-1) ‖ Hn-1) for the spin
// count; the key for each of the three encrypted values is Hash(Hn ‖ block key) cut to keyBits
// (padded with 0x36 when short); each value is AES-CBC with the encryptor's salt as IV.
// Pages 1 and on: each page alone is AES-CBC under the file key, with IV = the first blockSize
// bytes of Hash(keyData salt ‖ LE32(database key XOR page number)).

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "accessdb/storage/crypto.h"
#include "accessdb/storage/page_cache.h"

namespace vellutab::accessdb {

// The cipher description shared by <keyData> and the password key encryptor.
struct CipherParameters {
  std::uint32_t key_bits = 256;
  std::uint32_t block_size = 16;
  crypto::HashAlgorithm hash = crypto::HashAlgorithm::kSha512;
  crypto::Bytes salt;
};

struct PasswordKeyEncryptor {
  CipherParameters cipher;
  std::uint32_t spin_count = 100000;
  crypto::Bytes encrypted_verifier_hash_input;
  crypto::Bytes encrypted_verifier_hash_value;
  crypto::Bytes encrypted_key_value;
};

struct AgileEncryptionInfo {
  CipherParameters key_data;
  PasswordKeyEncryptor password;
};

// Decodes the encryption description (the bytes after the 2-byte length at 0x299). Raises Error
// naming what is not supported: the older CryptoAPI (RC4 or AES) schemes, other versions,
// certificate-only files, ciphers other than AES-CBC, unknown hashes, damaged values.
AgileEncryptionInfo DecodeEncryptionInfo(std::span<const std::uint8_t> bytes);

// The description as stored (version 4.4, reserved 0x40, XML like Access's own).
std::vector<std::uint8_t> EncodeEncryptionInfo(const AgileEncryptionInfo& info);

// The file key when `password` (UTF-8) is the right one, nothing otherwise.
std::optional<crypto::Bytes> UnlockFileKey(const AgileEncryptionInfo& info,
                                           std::string_view password);

struct NewAgileEncryption {
  AgileEncryptionInfo info;
  crypto::Bytes file_key;
};

// A fresh description for `password` as Access 2013 makes it: AES-256-CBC, SHA-512, 16-byte
// salts, random file key, salts and verifier, `spin_count` rounds.
NewAgileEncryption MakeAgileEncryption(std::string_view password,
                                       std::uint32_t spin_count = 100000);

// Decrypts pages read from the file and encrypts pages written to it; page 0 passes untouched.
class AgilePageEncryption : public PageTransform {
 public:
  AgilePageEncryption(const CipherParameters& key_data, std::span<const std::uint8_t> file_key,
                      std::uint32_t database_key);
  void Decode(PageNumber number, std::span<std::uint8_t> bytes) const override;
  void Encode(PageNumber number, std::span<std::uint8_t> bytes) const override;

 private:
  std::array<std::uint8_t, 16> PageIv(PageNumber number) const;

  crypto::HashAlgorithm hash_;
  crypto::Bytes salt_;
  std::uint32_t database_key_;
  crypto::AesKey key_;
};

}  // namespace vellutab::accessdb
