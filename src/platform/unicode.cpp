/*
 * Converts between UTF-16 and UTF-8. Utf16Decoder keeps a pending high surrogate between calls to
 * Append. A surrogate without its partner becomes U+FFFD, and Finish flushes a high surrogate left
 * pending at the end. Utf16LeToUtf8 feeds little-endian byte pairs through the decoder.
 * Utf8ToUtf16 decodes UTF-8 by hand and writes 16-bit units in the chosen byte order, splitting
 * code points above U+FFFF into surrogate pairs.
 */
#include "platform/unicode.h"

namespace vellutab::unicode {
namespace {

constexpr std::uint32_t kReplacement = 0xFFFD;

bool IsHighSurrogate(std::uint32_t unit) {
  return unit >= 0xD800 && unit <= 0xDBFF;
}
bool IsLowSurrogate(std::uint32_t unit) {
  return unit >= 0xDC00 && unit <= 0xDFFF;
}

}  // namespace

// The caller must provide room for 4 bytes. Example: U+00E9 gives C3 A9 and returns 2.
std::size_t PutCodePoint(char* out, std::uint32_t cp) {
  if (cp < 0x80) {
    out[0] = static_cast<char>(cp);
    return 1;
  }
  if (cp < 0x800) {
    out[0] = static_cast<char>(0xC0 | (cp >> 6));
    out[1] = static_cast<char>(0x80 | (cp & 0x3F));
    return 2;
  }
  if (cp < 0x10000) {
    out[0] = static_cast<char>(0xE0 | (cp >> 12));
    out[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out[2] = static_cast<char>(0x80 | (cp & 0x3F));
    return 3;
  }
  out[0] = static_cast<char>(0xF0 | (cp >> 18));
  out[1] = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
  out[2] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
  out[3] = static_cast<char>(0x80 | (cp & 0x3F));
  return 4;
}

void AppendCodePoint(std::string& out, std::uint32_t cp) {
  char bytes[4];
  out.append(bytes, PutCodePoint(bytes, cp));
}

void Utf16Decoder::Append(std::string& out, std::uint16_t unit) {
  if (IsHighSurrogate(unit)) {
    // Two high surrogates in a row: the first one becomes U+FFFD and the second one waits for its
    // partner.
    if (pending_high_ != 0) AppendCodePoint(out, kReplacement);
    pending_high_ = unit;
    return;
  }
  if (IsLowSurrogate(unit)) {
    if (pending_high_ == 0) {
      AppendCodePoint(out, kReplacement);
      return;
    }
    // Example: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = U+1F600.
    AppendCodePoint(out, 0x10000 + ((pending_high_ - 0xD800U) << 10U) + (unit - 0xDC00U));
    pending_high_ = 0;
    return;
  }
  // A plain unit after a pending high surrogate first outputs U+FFFD for that surrogate.
  Finish(out);
  AppendCodePoint(out, unit);
}

void Utf16Decoder::Finish(std::string& out) {
  if (pending_high_ == 0) return;
  AppendCodePoint(out, kReplacement);
  pending_high_ = 0;
}

std::string Utf16LeToUtf8(std::span<const std::uint8_t> bytes) {
  std::string out;
  out.reserve(bytes.size() / 2);
  Utf16Decoder decoder;
  // An odd trailing byte has no partner and is ignored.
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    decoder.Append(out, static_cast<std::uint16_t>(bytes[i] | (bytes[i + 1] << 8U)));
  }
  decoder.Finish(out);
  return out;
}

std::string Utf8ToUtf16(std::string_view utf8, bool big_endian) {
  std::string out;
  out.reserve(utf8.size() * 2);
  const auto put = [&](std::uint32_t unit) {
    const auto high = static_cast<char>((unit >> 8U) & 0xFFU);
    const auto low = static_cast<char>(unit & 0xFFU);
    out += big_endian ? high : low;
    out += big_endian ? low : high;
  };
  for (std::size_t i = 0; i < utf8.size();) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    std::uint32_t code = kReplacement;
    std::size_t length = 1;
    if (lead < 0x80U) {
      code = lead;
    } else if (lead >= 0xC0U && lead < 0xF8U) {
      length = lead >= 0xF0U ? 4 : lead >= 0xE0U ? 3 : 2;
      // The mask keeps the payload bits of the lead byte: 0x1F for 2 bytes, 0x0F for 3 and 0x07
      // for 4.
      code = lead & (0x7FU >> length);
      for (std::size_t k = 1; k < length; ++k) {
        if (i + k >= utf8.size() || (static_cast<unsigned char>(utf8[i + k]) & 0xC0U) != 0x80U) {
          code = kReplacement;
          // A cut-off sequence consumes only the bytes read so far; for example E2 41 gives U+FFFD
          // and then 'A'.
          length = k;
          break;
        }
        code = (code << 6U) | (static_cast<unsigned char>(utf8[i + k]) & 0x3FU);
      }
    }
    // A stray continuation byte or a lead of 0xF8 or above keeps length 1 and becomes one U+FFFD.
    i += length;
    if (code >= 0x10000U) {
      // Example: U+1F600 minus 0x10000 is 0xF600, which gives the units D83D and DE00.
      code -= 0x10000U;
      put(0xD800U + (code >> 10U));
      put(0xDC00U + (code & 0x3FFU));
    } else {
      put(code);
    }
  }
  return out;
}

}  // namespace vellutab::unicode
