#pragma once

// Thin wrappers over nettle for the whole-file encryption of .accdb databases: the hash functions
// the encryption description may name, AES in CBC mode, base64 and random bytes.

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vellutab::accessdb::crypto {

using Bytes = std::vector<std::uint8_t>;

enum class HashAlgorithm : std::uint8_t { kSha1, kSha256, kSha384, kSha512 };

// Digest size in bytes.
std::size_t DigestSize(HashAlgorithm algorithm);

// The digest of the concatenation of `parts`.
Bytes Hash(HashAlgorithm algorithm, std::initializer_list<std::span<const std::uint8_t>> parts);

// Starting from `digest`, `count` times: digest = Hash(little-endian 32-bit round number ‖
// digest). Returns the last digest.
Bytes IterateHash(HashAlgorithm algorithm, Bytes digest, std::uint32_t count);

// AES with a 16-, 24- or 32-byte key, set up once for both directions.
class AesKey {
 public:
  // Raises Error for a key of another length.
  explicit AesKey(std::span<const std::uint8_t> key);
  ~AesKey();
  AesKey(const AesKey&) = delete;
  AesKey& operator=(const AesKey&) = delete;

  // CBC over `data` in place with the 16-byte `iv`; the length must be a multiple of 16 (Error
  // otherwise).
  void EncryptCbc(std::span<const std::uint8_t, 16> iv, std::span<std::uint8_t> data) const;
  void DecryptCbc(std::span<const std::uint8_t, 16> iv, std::span<std::uint8_t> data) const;

 private:
  struct Contexts;
  std::size_t key_size_;
  std::unique_ptr<Contexts> contexts_;  // opaque, so that nettle's headers stay out of this one
};

// Standard base64 with padding.
std::string Base64Encode(std::span<const std::uint8_t> bytes);
// Decodes standard base64; raises Error on anything else.
Bytes Base64Decode(std::string_view text);

// `count` bytes from the kernel's random source. Raises Error when it fails.
Bytes RandomBytes(std::size_t count);

}  // namespace vellutab::accessdb::crypto
