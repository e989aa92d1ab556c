#include "excel/native/biff_decrypt.h"

#include <algorithm>
#include <array>
#include <cstring>

#include <nettle/arcfour.h>
#include <nettle/md5.h>

#include "excel/native/byte_reader.h"
#include "platform/error.h"

namespace vellutab {
namespace {

constexpr std::size_t kBlockSize = 1024;
constexpr std::size_t kSaltSize = 16;
constexpr std::size_t kBaseKeySize = 5;  // 40-bit keys

using Digest = std::array<std::uint8_t, MD5_DIGEST_SIZE>;

Digest Md5(std::span<const std::uint8_t> data) {
  md5_ctx ctx;
  md5_init(&ctx);
  md5_update(&ctx, data.size(), data.data());
  Digest out;
  md5_digest(&ctx, out.size(), out.data());
  return out;
}

// The 40-bit base of every block key, from the password and the salt.
std::array<std::uint8_t, kBaseKeySize> BaseKey(std::string_view password,
                                               std::span<const std::uint8_t> salt) {
  std::vector<std::uint8_t> utf16;
  for (const char c : password) {
    utf16.push_back(static_cast<std::uint8_t>(c));
    utf16.push_back(0);
  }
  const Digest h0 = Md5(utf16);
  std::vector<std::uint8_t> buffer;
  for (int i = 0; i < 16; ++i) {
    buffer.insert(buffer.end(), h0.begin(), h0.begin() + kBaseKeySize);
    buffer.insert(buffer.end(), salt.begin(), salt.end());
  }
  const Digest h1 = Md5(buffer);
  std::array<std::uint8_t, kBaseKeySize> out;
  std::copy_n(h1.begin(), kBaseKeySize, out.begin());
  return out;
}

void BlockCipher(arcfour_ctx& ctx, const std::array<std::uint8_t, kBaseKeySize>& base,
                 std::uint32_t block) {
  std::uint8_t input[kBaseKeySize + 4];
  std::copy(base.begin(), base.end(), input);
  for (int i = 0; i < 4; ++i)
    input[kBaseKeySize + i] = static_cast<std::uint8_t>(block >> (8 * i));
  const Digest key = Md5(input);
  arcfour_set_key(&ctx, key.size(), key.data());
}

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
  if (major != 1 || minor != 1) throw Error("EUnknown type of encryption");
  const auto salt = reader.Bytes(kSaltSize);
  std::array<std::uint8_t, 32> check;
  const auto verifier = reader.Bytes(32);
  std::copy(verifier.begin(), verifier.end(), check.begin());

  const auto base = BaseKey(kDefaultWorkbookPassword, salt);
  arcfour_ctx ctx;
  BlockCipher(ctx, base, 0);
  arcfour_crypt(&ctx, check.size(), check.data(), check.data());
  const Digest hash = Md5(std::span<const std::uint8_t>(check.data(), 16));
  if (!std::equal(hash.begin(), hash.end(), check.begin() + 16)) {
    throw Error("EFile is encrypted, password is missing.");
  }

  // Key stream for every stream position from the first block that holds encrypted bytes.
  const std::size_t first_block = start / kBlockSize;
  const std::size_t begin = first_block * kBlockSize;
  std::vector<std::uint8_t> key_stream(stream.size() - std::min(begin, stream.size()), 0);
  for (std::size_t offset = 0; offset < key_stream.size(); offset += kBlockSize) {
    BlockCipher(ctx, base, static_cast<std::uint32_t>(first_block + offset / kBlockSize));
    const std::size_t length = std::min(kBlockSize, key_stream.size() - offset);
    arcfour_crypt(&ctx, length, key_stream.data() + offset, key_stream.data() + offset);
  }

  const ByteReader headers(stream);
  std::size_t pos = start;
  while (stream.size() - pos >= 4) {
    const std::uint16_t id = headers.U16At(pos);
    const std::size_t length =
        std::min<std::size_t>(headers.U16At(pos + 2), stream.size() - pos - 4);
    const std::size_t body = pos + 4;
    if (!IsPlainRecord(id)) {
      const std::size_t skip = id == 0x0085 ? std::min<std::size_t>(4, length) : 0;  // BOUNDSHEET
      for (std::size_t p = body + skip; p < body + length; ++p)
        stream[p] ^= key_stream[p - begin];
    }
    pos = body + length;
  }
}

}  // namespace vellutab
