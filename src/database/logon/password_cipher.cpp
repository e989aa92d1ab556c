#include "database/logon/password_cipher.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include <nettle/des.h>
#include <nettle/md5.h>

#include "log/log.h"
#include "platform/error.h"
#include "platform/program_config.h"

namespace vellutab {
namespace {

constexpr std::size_t kBlock = DES_BLOCK_SIZE;
constexpr char kLowerHex[] = "0123456789abcdef";
constexpr char kUpperHex[] = "0123456789ABCDEF";

// Length of the UTF-8 sequence that starts with `lead`, or 0 for a byte that cannot start one.
std::size_t SequenceLength(unsigned char lead) {
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

// The code point of the well-formed UTF-8 sequence at `pos` (advancing `pos`), or nothing for a
// malformed, overlong, surrogate or out-of-range one (`pos` then stays).
std::optional<std::uint32_t> NextCodePoint(std::string_view bytes, std::size_t& pos) {
  const auto lead = static_cast<unsigned char>(bytes[pos]);
  const std::size_t length = SequenceLength(lead);
  if (length == 0 || pos + length > bytes.size()) return std::nullopt;
  if (length == 1) {
    ++pos;
    return lead;
  }
  std::uint32_t code = lead & (0x7FU >> length);
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(bytes[pos + i]);
    if ((next & 0xC0U) != 0x80U) return std::nullopt;
    code = (code << 6U) | (next & 0x3FU);
  }
  static constexpr std::array<std::uint32_t, 5> kSmallest = {0, 0, 0x80, 0x800, 0x10000};
  if (code < kSmallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
    return std::nullopt;
  }
  pos += length;
  return code;
}

bool IsUtf8(std::string_view bytes) {
  for (std::size_t pos = 0; pos < bytes.size();) {
    if (!NextCodePoint(bytes, pos)) return false;
  }
  return true;
}

// UTF-8 without control characters: what a password deciphered with the right key looks like.
bool IsCleanText(std::string_view bytes) {
  for (std::size_t pos = 0; pos < bytes.size();) {
    const auto code = NextCodePoint(bytes, pos);
    if (!code || *code < 0x20 || (*code >= 0x7F && *code < 0xA0)) return false;
  }
  return true;
}

// Older files kept one byte per character.
std::string Latin1ToUtf8(std::string_view bytes) {
  std::string out;
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80) {
      out += c;
    } else {
      out += static_cast<char>(0xC0U | (byte >> 6U));
      out += static_cast<char>(0x80U | (byte & 0x3FU));
    }
  }
  return out;
}

// The key text's UTF-16LE bytes; a byte that is not UTF-8 counts as the character of that code.
std::vector<std::uint8_t> Utf16Le(std::string_view text) {
  std::vector<std::uint8_t> out;
  const auto put = [&out](std::uint32_t unit) {
    out.push_back(static_cast<std::uint8_t>(unit & 0xFFU));
    out.push_back(static_cast<std::uint8_t>(unit >> 8U));
  };
  for (std::size_t pos = 0; pos < text.size();) {
    std::uint32_t code = static_cast<unsigned char>(text[pos]);
    if (const auto decoded = NextCodePoint(text, pos)) {
      code = *decoded;
    } else {
      ++pos;
    }
    if (code >= 0x10000) {
      code -= 0x10000;
      put(0xD800 + (code >> 10U));
      put(0xDC00 + (code & 0x3FFU));
    } else {
      put(code);
    }
  }
  return out;
}

// Only the first n bytes of the UTF-16 form go into the digest, n being the number of UTF-16
// units: for an ASCII key text that is half of its characters, interleaved with zero bytes. The
// digest's hexadecimal text, not the digest, supplies the key bytes.
des_ctx KeySchedule(std::string_view key_text) {
  const std::vector<std::uint8_t> utf16 = Utf16Le(key_text);
  md5_ctx md5;
  md5_init(&md5);
  md5_update(&md5, utf16.size() / 2, utf16.data());
  std::array<std::uint8_t, MD5_DIGEST_SIZE> digest{};
  md5_digest(&md5, digest.size(), digest.data());
  std::array<std::uint8_t, DES_KEY_SIZE> key{};
  for (std::size_t i = 0; i < key.size(); ++i) {
    const std::uint8_t byte = digest[i / 2];
    key[i] = static_cast<std::uint8_t>(kUpperHex[i % 2 == 0 ? byte >> 4U : byte & 0x0FU]);
  }
  des_ctx context{};
  // A weak key is reported, but the schedule is set all the same; the hexadecimal digits of a
  // digest never form one of the sixteen weak or semi-weak keys.
  static_cast<void>(des_set_key(&context, key.data()));
  return context;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string DecipherBytes(std::string_view stored, std::string_view key_text) {
  if (stored.size() % (2 * kBlock) != 0) throw Error("Error: not a Hex String");
  std::vector<std::uint8_t> bytes(stored.size() / 2);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const int high = HexDigit(stored[2 * i]);
    const int low = HexDigit(stored[2 * i + 1]);
    if (high < 0 || low < 0) throw Error("Error: not a Hex String");
    bytes[i] = static_cast<std::uint8_t>(high * 16 + low);
  }
  if (bytes.empty()) return {};
  const des_ctx context = KeySchedule(key_text);
  des_decrypt(&context, bytes.size(), bytes.data(), bytes.data());
  std::string plain(bytes.begin(), bytes.end());
  while (!plain.empty() && plain.back() == '\0')
    plain.pop_back();
  return plain;
}

std::string BytesToText(std::string bytes) {
  if (IsUtf8(bytes)) return bytes;
  return Latin1ToUtf8(bytes);
}

}  // namespace

std::string EncryptPassword(std::string_view password) {
  return EncryptPassword(password, ProgramConfig().PasswordKey);
}

std::string EncryptPassword(std::string_view password, std::string_view key_text) {
  if (password.empty()) return {};
  if (password.back() == '\0') throw Error("Error: the last char is NULL char.");
  std::vector<std::uint8_t> bytes(password.begin(), password.end());
  bytes.resize((bytes.size() + kBlock - 1) / kBlock * kBlock, 0);
  const des_ctx context = KeySchedule(key_text);
  des_encrypt(&context, bytes.size(), bytes.data(), bytes.data());
  std::string out;
  out.reserve(bytes.size() * 2);
  for (const std::uint8_t byte : bytes) {
    out += kLowerHex[byte >> 4U];
    out += kLowerHex[byte & 0x0FU];
  }
  return out;
}

std::string DecryptPassword(std::string_view stored) {
  const std::string& key_text = ProgramConfig().PasswordKey;
  if (key_text == kBuiltInPasswordKey) return DecryptPassword(stored, key_text);
  std::string own = DecipherBytes(stored, key_text);
  if (IsCleanText(own)) return own;
  // Written before the installation had its own key text.
  std::string built_in = DecipherBytes(stored, kBuiltInPasswordKey);
  if (IsCleanText(built_in)) {
    GetLogger().Debug("A stored password was read with the built-in key text");
    return built_in;
  }
  return BytesToText(std::move(own));
}

std::string DecryptPassword(std::string_view stored, std::string_view key_text) {
  return BytesToText(DecipherBytes(stored, key_text));
}

}  // namespace vellutab
