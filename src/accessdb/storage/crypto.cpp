/*
 * Puts nettle's hashes, AES, CBC and base64 behind the small interface of crypto.h, plus random
 * bytes from the kernel. A private Hasher picks the nettle context for its algorithm once and can
 * run many Update and Finish cycles, which IterateHash uses across all rounds. AesKey expands the
 * key for both directions at construction, and each CBC call picks the context pair matching the
 * key length. Bad key lengths, ragged CBC data, malformed base64 and a failing random source all
 * raise Error.
 */
#include "accessdb/storage/crypto.h"

#include <cerrno>
#include <cstring>

#include <nettle/aes.h>
#include <nettle/base64.h>
#include <nettle/cbc.h>
#include <nettle/sha1.h>
#include <nettle/sha2.h>
#include <sys/random.h>

#include "platform/error.h"

namespace vellutab::accessdb::crypto {

namespace {

// One running hash of any supported algorithm.
class Hasher {
 public:
  // Only the context for `algorithm_` is initialised; the others stay zeroed and unused.
  explicit Hasher(HashAlgorithm algorithm) : algorithm_(algorithm) {
    switch (algorithm_) {
      case HashAlgorithm::kSha1:
        sha1_init(&sha1_);
        break;
      case HashAlgorithm::kSha256:
        sha256_init(&sha256_);
        break;
      case HashAlgorithm::kSha384:
        sha384_init(&sha512_);
        break;
      case HashAlgorithm::kSha512:
        sha512_init(&sha512_);
        break;
    }
  }

  void Update(std::span<const std::uint8_t> data) {
    switch (algorithm_) {
      case HashAlgorithm::kSha1:
        sha1_update(&sha1_, data.size(), data.data());
        break;
      case HashAlgorithm::kSha256:
        sha256_update(&sha256_, data.size(), data.data());
        break;
      case HashAlgorithm::kSha384:  // SHA-384 feeds data exactly as SHA-512 does
      case HashAlgorithm::kSha512:
        sha512_update(&sha512_, data.size(), data.data());
        break;
    }
  }

  // Writes the digest to `out` (DigestSize bytes) and starts over.
  void Finish(std::uint8_t* out) {
    // nettle's digest call writes `size` bytes and reinitialises the context, which is what lets
    // one Hasher serve every round of IterateHash.
    std::size_t size = DigestSize(algorithm_);
    switch (algorithm_) {
      case HashAlgorithm::kSha1:
        sha1_digest(&sha1_, size, out);
        break;
      case HashAlgorithm::kSha256:
        sha256_digest(&sha256_, size, out);
        break;
      case HashAlgorithm::kSha384:
        sha384_digest(&sha512_, size, out);
        break;
      case HashAlgorithm::kSha512:
        sha512_digest(&sha512_, size, out);
        break;
    }
  }

 private:
  HashAlgorithm algorithm_;
  sha1_ctx sha1_{};
  sha256_ctx sha256_{};
  sha512_ctx sha512_{};  // also SHA-384
};

}  // namespace

std::size_t DigestSize(HashAlgorithm algorithm) {
  switch (algorithm) {
    case HashAlgorithm::kSha1:
      return SHA1_DIGEST_SIZE;
    case HashAlgorithm::kSha256:
      return SHA256_DIGEST_SIZE;
    case HashAlgorithm::kSha384:
      return SHA384_DIGEST_SIZE;
    case HashAlgorithm::kSha512:
      return SHA512_DIGEST_SIZE;
  }
  // Reached only for a value outside the enum; a size of 0 then yields an empty digest.
  return 0;
}

Bytes Hash(HashAlgorithm algorithm, std::initializer_list<std::span<const std::uint8_t>> parts) {
  Hasher hasher(algorithm);
  for (auto part : parts)
    hasher.Update(part);
  Bytes digest(DigestSize(algorithm));
  hasher.Finish(digest.data());
  return digest;
}

Bytes IterateHash(HashAlgorithm algorithm, Bytes digest, std::uint32_t count) {
  // One hasher and one buffer for all rounds: the round count is typically 100000.
  Hasher hasher(algorithm);
  std::uint8_t round_bytes[4];
  // Each round hashes the 4-byte little-endian round number, then the previous digest, and writes
  // the new digest over the old; round 258 feeds 02 01 00 00. The incoming digest must already be
  // DigestSize bytes, since Finish writes that many into it, and a count of 0 returns it
  // unchanged.
  for (std::uint32_t round = 0; round < count; ++round) {
    for (int i = 0; i < 4; ++i)
      round_bytes[i] = static_cast<std::uint8_t>(round >> (8 * i));
    hasher.Update(round_bytes);
    hasher.Update(digest);
    hasher.Finish(digest.data());
  }
  return digest;
}

// Holds key schedules for all three sizes, though the constructor fills only the pair matching
// key_size_.
struct AesKey::Contexts {
  aes128_ctx encrypt128, decrypt128;
  aes192_ctx encrypt192, decrypt192;
  aes256_ctx encrypt256, decrypt256;
};

AesKey::AesKey(std::span<const std::uint8_t> key)
    : key_size_(key.size()), contexts_(std::make_unique<Contexts>()) {
  // The length alone picks the AES variant: 16, 24 or 32 bytes, and any other length throws before
  // the object exists.
  switch (key_size_) {
    case AES128_KEY_SIZE:
      aes128_set_encrypt_key(&contexts_->encrypt128, key.data());
      aes128_set_decrypt_key(&contexts_->decrypt128, key.data());
      break;
    case AES192_KEY_SIZE:
      aes192_set_encrypt_key(&contexts_->encrypt192, key.data());
      aes192_set_decrypt_key(&contexts_->decrypt192, key.data());
      break;
    case AES256_KEY_SIZE:
      aes256_set_encrypt_key(&contexts_->encrypt256, key.data());
      aes256_set_decrypt_key(&contexts_->decrypt256, key.data());
      break;
    default:
      throw Error("AES keys are 128, 192 or 256 bits long, not " + std::to_string(8 * key_size_) +
                  ".");
  }
}

AesKey::~AesKey() = default;

namespace {

void CheckBlocks(std::span<std::uint8_t> data) {
  if (data.size() % AES_BLOCK_SIZE != 0) {
    throw Error("AES-CBC data must be a whole number of 16-byte blocks.");
  }
}

}  // namespace

namespace {

// nettle's CBC takes the block cipher as a function of a type-erased context.
template <typename Context,
          void (*kCipher)(const Context*, std::size_t, std::uint8_t*, const std::uint8_t*)>
void ErasedCipher(const void* context, std::size_t length, std::uint8_t* out,
                  const std::uint8_t* in) {
  kCipher(static_cast<const Context*>(context), length, out, in);
}

}  // namespace

void AesKey::EncryptCbc(std::span<const std::uint8_t, 16> iv, std::span<std::uint8_t> data) const {
  CheckBlocks(data);
  std::uint8_t chain[AES_BLOCK_SIZE];
  // The IV is copied because cbc_encrypt advances the chain buffer it is given, so the caller's IV
  // stays as passed.
  std::memcpy(chain, iv.data(), sizeof chain);
  // Defaults to the 256-bit context and switches for 16- or 24-byte keys; the constructor allows
  // no other length.
  const void* context = &contexts_->encrypt256;
  nettle_cipher_func* cipher = ErasedCipher<aes256_ctx, aes256_encrypt>;
  if (key_size_ == AES128_KEY_SIZE) {
    context = &contexts_->encrypt128;
    cipher = ErasedCipher<aes128_ctx, aes128_encrypt>;
  } else if (key_size_ == AES192_KEY_SIZE) {
    context = &contexts_->encrypt192;
    cipher = ErasedCipher<aes192_ctx, aes192_encrypt>;
  }
  // Encrypts in place, with the same buffer as input and output.
  cbc_encrypt(context, cipher, AES_BLOCK_SIZE, chain, data.size(), data.data(), data.data());
}

void AesKey::DecryptCbc(std::span<const std::uint8_t, 16> iv, std::span<std::uint8_t> data) const {
  // Mirrors EncryptCbc with the decrypt schedules and cbc_decrypt.
  CheckBlocks(data);
  std::uint8_t chain[AES_BLOCK_SIZE];
  std::memcpy(chain, iv.data(), sizeof chain);
  const void* context = &contexts_->decrypt256;
  nettle_cipher_func* cipher = ErasedCipher<aes256_ctx, aes256_decrypt>;
  if (key_size_ == AES128_KEY_SIZE) {
    context = &contexts_->decrypt128;
    cipher = ErasedCipher<aes128_ctx, aes128_decrypt>;
  } else if (key_size_ == AES192_KEY_SIZE) {
    context = &contexts_->decrypt192;
    cipher = ErasedCipher<aes192_ctx, aes192_decrypt>;
  }
  cbc_decrypt(context, cipher, AES_BLOCK_SIZE, chain, data.size(), data.data(), data.data());
}

std::string Base64Encode(std::span<const std::uint8_t> bytes) {
  // The raw length includes padding: 5 bytes take 8 characters, the last one '='.
  std::string text(BASE64_ENCODE_RAW_LENGTH(bytes.size()), '\0');
  base64_encode_raw(text.data(), bytes.size(), bytes.data());
  return text;
}

Bytes Base64Decode(std::string_view text) {
  // nettle skips white space and accepts a missing padding; the values written here never have
  // either, so refuse them to keep the reading strict.
  bool padded = text.size() % 4 == 0;
  for (char c : text) {
    bool alphabet = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                    c == '+' || c == '/' || c == '=';
    if (!alphabet) padded = false;
  }
  if (!padded) throw Error("\"" + std::string(text) + "\" is not base64.");
  base64_decode_ctx context;
  base64_decode_init(&context);
  // BASE64_DECODE_LENGTH gives an upper bound, and the real size comes back in `size` to trim the
  // buffer; 8 characters allow 6 bytes, but 5 remain when one '=' pads.
  Bytes bytes(BASE64_DECODE_LENGTH(text.size()));
  std::size_t size = bytes.size();
  // base64_decode_final fails when the input stops partway through a group.
  if (!base64_decode_update(&context, &size, bytes.data(), text.size(), text.data()) ||
      !base64_decode_final(&context)) {
    throw Error("\"" + std::string(text) + "\" is not base64.");
  }
  bytes.resize(size);
  return bytes;
}

Bytes RandomBytes(std::size_t count) {
  Bytes bytes(count);
  std::size_t done = 0;
  // getrandom may return fewer bytes than asked, so the loop continues from `done`; an interrupted
  // call is retried, and any other failure or a zero result raises Error.
  while (done < count) {
    ssize_t got = ::getrandom(bytes.data() + done, count - done, 0);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      throw Error(std::string("No random bytes for the encryption keys: ") + std::strerror(errno));
    }
    done += static_cast<std::size_t>(got);
  }
  return bytes;
}

}  // namespace vellutab::accessdb::crypto
