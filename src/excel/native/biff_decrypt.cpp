/*
 * Decrypts RC4-encrypted BIFF8 streams in place using the default workbook password.
 * DecryptBiffStream reads the FILEPASS header and picks MD5 keys (version 1.1) or SHA-1 CryptoAPI
 * keys (versions 2.2 to 4.2). CheckVerifier confirms with the keys of block 0 that the password
 * fits before any byte changes. A key stream is then built for every 1024-byte block from the
 * block that holds `start`, each block re-keyed from its block number, and the record bodies are
 * XORed with it while record headers and a few record kinds stay plain.
 */
#include "excel/native/biff_decrypt.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <string_view>

#include <nettle/arcfour.h>
#include <nettle/md5.h>
#include <nettle/sha1.h>

#include "excel/native/byte_reader.h"
#include "platform/error.h"

namespace vellutab {
namespace {

constexpr std::size_t kBlockSize = 1024;
constexpr std::size_t kSaltSize = 16;
// The 40-bit base key of version 1.1 and the key length that CryptoAPI pads to 16 bytes.
constexpr std::size_t kBaseKeySize = 5;  // 40-bit keys

using Digest = std::array<std::uint8_t, MD5_DIGEST_SIZE>;

// One-shot MD5 of a byte span.
Digest Md5(std::span<const std::uint8_t> data) {
  md5_ctx ctx;
  md5_init(&ctx);
  md5_update(&ctx, data.size(), data.data());
  Digest out;
  md5_digest(&ctx, out.size(), out.data());
  return out;
}

// Each byte becomes one 16-bit little-endian code unit with a zero high byte: "ab" gives 61 00 62
// 00, and bytes 0x80 to 0xFF become code units of the same value.
std::vector<std::uint8_t> Utf16(std::string_view text) {
  std::vector<std::uint8_t> out;
  for (const char c : text) {
    out.push_back(static_cast<std::uint8_t>(c));
    out.push_back(0);
  }
  return out;
}

// Sets up the cipher for one 1024-byte block of the stream.
class BlockKeys {
 public:
  virtual ~BlockKeys() = default;
  // Called at the start of each block; it replaces the cipher state, so the key stream restarts at
  // every block boundary.
  virtual void Set(arcfour_ctx& ctx, std::uint32_t block) const = 0;
};

// RC4 with MD5 keys (FILEPASS version 1.1): a 40-bit base from the password and the salt, and per
// block the MD5 of the base and the block number.
class Md5Keys : public BlockKeys {
 public:
  // h0 cut to 5 bytes plus the 16-byte salt is repeated 16 times, giving 21 × 16 = 336 bytes; the
  // first 5 bytes of the MD5 of these bytes are the base.
  Md5Keys(std::string_view password, std::span<const std::uint8_t> salt) {
    const Digest h0 = Md5(Utf16(password));
    std::vector<std::uint8_t> buffer;
    for (int i = 0; i < 16; ++i) {
      buffer.insert(buffer.end(), h0.begin(), h0.begin() + kBaseKeySize);
      buffer.insert(buffer.end(), salt.begin(), salt.end());
    }
    const Digest h1 = Md5(buffer);
    std::copy_n(h1.begin(), kBaseKeySize, base_.begin());
  }

  // The 9-byte input is the base followed by the block number, low byte first (block 2 gives 02 00
  // 00 00). The full 16-byte MD5 of it is the RC4 key.
  void Set(arcfour_ctx& ctx, std::uint32_t block) const override {
    std::uint8_t input[kBaseKeySize + 4];
    std::copy(base_.begin(), base_.end(), input);
    for (int i = 0; i < 4; ++i) {
      input[kBaseKeySize + i] = static_cast<std::uint8_t>(block >> (8 * i));
    }
    const Digest key = Md5(input);
    arcfour_set_key(&ctx, key.size(), key.data());
  }

 private:
  std::array<std::uint8_t, kBaseKeySize> base_{};
};

// RC4 CryptoAPI (FILEPASS versions 2.2 to 4.2): SHA-1 of the salt and the password, and per block
// the SHA-1 of that and the block number, cut to the key size; 40-bit keys are padded with zeros
// to 128 bits.
class Sha1Keys : public BlockKeys {
 public:
  // h0 is the SHA-1 of the salt followed by the password in 16-bit units; key_bytes is between 5
  // and 16, as CryptoApiKeys checks.
  Sha1Keys(std::string_view password, std::span<const std::uint8_t> salt, std::size_t key_bytes)
      : key_bytes_(key_bytes) {
    sha1_ctx ctx;
    sha1_init(&ctx);
    sha1_update(&ctx, salt.size(), salt.data());
    const auto utf16 = Utf16(password);
    sha1_update(&ctx, utf16.size(), utf16.data());
    sha1_digest(&ctx, h0_.size(), h0_.data());
  }

  void Set(arcfour_ctx& ctx, std::uint32_t block) const override {
    sha1_ctx sha;
    sha1_init(&sha);
    sha1_update(&sha, h0_.size(), h0_.data());
    std::uint8_t number[4];
    for (int i = 0; i < 4; ++i)
      number[i] = static_cast<std::uint8_t>(block >> (8 * i));
    sha1_update(&sha, 4, number);
    std::array<std::uint8_t, SHA1_DIGEST_SIZE> digest;
    sha1_digest(&sha, digest.size(), digest.data());
    std::array<std::uint8_t, 16> key{};
    // key starts zeroed, so only the first key_bytes_ bytes of the digest are set; the rest stay
    // zero.
    std::copy_n(digest.begin(), key_bytes_, key.begin());
    // A 40-bit key is used as 5 digest bytes plus 11 zeros, giving 16 bytes; other sizes use only
    // their own bytes, for example 7 for 56 bits.
    arcfour_set_key(&ctx, key_bytes_ == kBaseKeySize ? key.size() : key_bytes_, key.data());
  }

 private:
  std::array<std::uint8_t, SHA1_DIGEST_SIZE> h0_{};
  std::size_t key_bytes_;
};

// Checks the verifier of FILEPASS against the keys of block 0.
void CheckVerifier(const BlockKeys& keys, std::span<const std::uint8_t> encrypted_verifier,
                   std::span<const std::uint8_t> encrypted_hash, bool sha1) {
  // Verifier and hash are decrypted as one run with the block-0 key, so the hash takes the key
  // stream from byte 16 on.
  std::vector<std::uint8_t> plain(encrypted_verifier.begin(), encrypted_verifier.end());
  plain.insert(plain.end(), encrypted_hash.begin(), encrypted_hash.end());
  arcfour_ctx ctx;
  keys.Set(ctx, 0);
  arcfour_crypt(&ctx, plain.size(), plain.data(), plain.data());
  const std::span<const std::uint8_t> verifier(plain.data(), encrypted_verifier.size());
  bool fits = false;
  if (sha1) {
    sha1_ctx sha;
    sha1_init(&sha);
    sha1_update(&sha, verifier.size(), verifier.data());
    std::array<std::uint8_t, SHA1_DIGEST_SIZE> digest;
    sha1_digest(&sha, digest.size(), digest.data());
    // A SHA-1 digest is 20 bytes, so the stored hash must be at least that long; plain[16..36) is
    // compared.
    fits = encrypted_hash.size() >= digest.size() &&
           std::equal(digest.begin(), digest.end(), plain.begin() + 16);
  } else {
    const Digest digest = Md5(verifier);
    // The MD5 of the 16-byte verifier is compared with plain[16..32).
    fits = std::equal(digest.begin(), digest.end(), plain.begin() + 16);
  }
  if (!fits) throw Error("EFile is encrypted, password is missing.");
}

std::unique_ptr<BlockKeys> StandardKeys(ByteReader& reader) {
  // Version 1.1 has fixed sizes: 16 bytes each of salt, verifier and verifier hash.
  const auto salt = reader.Bytes(kSaltSize);
  const auto verifier = reader.Bytes(16);
  const auto hash = reader.Bytes(16);
  auto keys = std::make_unique<Md5Keys>(kDefaultWorkbookPassword, salt);
  CheckVerifier(*keys, verifier, hash, false);
  return keys;
}

std::unique_ptr<BlockKeys> CryptoApiKeys(ByteReader& reader) {
  constexpr std::uint32_t kRc4 = 0x6801;
  reader.U32();  // flags
  const std::uint32_t header_size = reader.U32();
  // The header is read through its own reader, so the outer reader moves past all header_size
  // bytes whatever the header holds after the fields read here.
  ByteReader header(reader.Bytes(header_size));
  header.Skip(8);  // flags, extra size
  const std::uint32_t algorithm = header.U32();
  header.U32();  // hash algorithm
  std::uint32_t key_bits = header.U32();
  // A key size of 0 is taken as 40 bits.
  if (key_bits == 0) key_bits = 40;
  // An algorithm of 0 is accepted as well as the RC4 one. Key sizes must be whole bytes from 40 to
  // 128 bits: 56 passes as 7 bytes, while 44 or 136 is rejected.
  if ((algorithm != 0 && algorithm != kRc4) || key_bits < 40 || key_bits > 128 || key_bits % 8) {
    throw Error("EUnknown type of encryption");
  }
  // Salt and hash sizes are read from the stream; the verifier is always 16 bytes.
  const auto salt = reader.Bytes(reader.U32());
  const auto verifier = reader.Bytes(16);
  const auto hash = reader.Bytes(reader.U32());
  auto keys = std::make_unique<Sha1Keys>(kDefaultWorkbookPassword, salt, key_bits / 8);
  CheckVerifier(*keys, verifier, hash, true);
  return keys;
}

// The bodies of these records are never XORed; their stream positions still index the key stream,
// so later bytes stay aligned.
bool IsPlainRecord(std::uint16_t id) {
  switch (id) {
    case 0x0809:  // BOF
    case 0x002F:  // FILEPASS
    case 0x0194:  // USREXCL
    case 0x0195:  // FILELOCK
    case 0x00E1:  // INTERFACEHDR
    case 0x0196:  // RRDINFO
    case 0x0138:  // RRDHEAD
      return true;
    default:
      return false;
  }
}

}  // namespace

void DecryptBiffStream(std::span<const std::uint8_t> filepass_body,
                       std::vector<std::uint8_t>& stream, std::size_t start) {
  ByteReader reader(filepass_body);
  if (reader.U16() != 1) throw Error("EUnknown type of encryption");
  const std::uint16_t major = reader.U16();
  const std::uint16_t minor = reader.U16();
  std::unique_ptr<BlockKeys> keys;
  if (major == 1 && minor == 1) {
    keys = StandardKeys(reader);
  } else if (major >= 2 && major <= 4 && minor == 2) {
    keys = CryptoApiKeys(reader);
  } else {
    throw Error("EUnknown type of encryption");
  }
  arcfour_ctx ctx;

  // Key stream for every stream position from the first block that holds encrypted bytes.
  const std::size_t first_block = start / kBlockSize;
  // The key stream starts at the block boundary at or before start. For example, start 1500 gives
  // first_block 1 and begin 1024, and stream byte p uses key_stream[p - 1024].
  const std::size_t begin = first_block * kBlockSize;
  // std::min keeps the size from underflowing when start is past the end of the stream.
  std::vector<std::uint8_t> key_stream(stream.size() - std::min(begin, stream.size()), 0);
  // RC4 over zero bytes yields the raw key stream; each block is re-keyed with its absolute block
  // number, and the last block may be shorter than 1024 bytes.
  for (std::size_t offset = 0; offset < key_stream.size(); offset += kBlockSize) {
    keys->Set(ctx, static_cast<std::uint32_t>(first_block + offset / kBlockSize));
    const std::size_t length = std::min(kBlockSize, key_stream.size() - offset);
    arcfour_crypt(&ctx, length, key_stream.data() + offset, key_stream.data() + offset);
  }

  const ByteReader headers(stream);
  std::size_t pos = start;
  // Record headers are read in plain form; the loop stops when fewer than 4 bytes remain.
  while (stream.size() - pos >= 4) {
    const std::uint16_t id = headers.U16At(pos);
    const std::size_t length =
        std::min<std::size_t>(headers.U16At(pos + 2), stream.size() - pos - 4);
    const std::size_t body = pos + 4;
    if (!IsPlainRecord(id)) {
      // The first 4 bytes of a BOUNDSHEET body stay plain; the key stream offset still advances
      // over them because it follows p.
      const std::size_t skip = id == 0x0085 ? std::min<std::size_t>(4, length) : 0;  // BOUNDSHEET
      for (std::size_t p = body + skip; p < body + length; ++p)
        stream[p] ^= key_stream[p - begin];
    }
    pos = body + length;
  }
}

}  // namespace vellutab
