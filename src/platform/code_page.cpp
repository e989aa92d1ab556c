/*
 * Holds the process-wide ANSI code page name and converts text between that page and UTF-8. When
 * the page is UTF-8, the conversions only copy bytes. Otherwise Convert runs iconv in 4 KiB
 * chunks, putting a replacement in place of input it cannot convert and carrying on.
 * SetAnsiCodePage checks a name with iconv before storing it.
 */
#include "platform/code_page.h"

#include <cerrno>

#include <iconv.h>

#include "platform/error.h"
#include "platform/text.h"

namespace vellutab::codepage {
namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

// A function-local static, so the default is in place before any caller reads it.
std::string& CodePageSlot() {
  static std::string name = "UTF-8";
  return name;
}

bool IsUtf8(const std::string& name) {
  return text::SameText(name, "UTF-8") || text::SameText(name, "UTF8");
}

// iconv_open reports failure with the descriptor value -1.
bool IsInvalid(iconv_t cd) {
  return cd == reinterpret_cast<iconv_t>(-1);  // NOLINT(performance-no-int-to-ptr)
}

// Converts with iconv; an unconvertible or invalid input byte becomes `replacement`.
std::string Convert(std::string_view input, const std::string& to, const std::string& from,
                    std::string_view replacement) {
  iconv_t cd = ::iconv_open(to.c_str(), from.c_str());
  if (IsInvalid(cd)) throw Error("Unknown code page: " + to + "/" + from);
  std::string out;
  // Reserves a quarter more room than the input as a guess; the string still grows if needed.
  out.reserve(input.size() + input.size() / 4);
  char* in_ptr = const_cast<char*>(input.data());  // iconv's signature is not const-correct
  std::size_t in_left = input.size();
  char buffer[4096];
  while (in_left > 0) {
    char* out_ptr = buffer;
    std::size_t out_left = sizeof buffer;
    const std::size_t done = ::iconv(cd, &in_ptr, &in_left, &out_ptr, &out_left);
    // Whatever iconv produced before stopping is kept, even when it stopped on an error.
    out.append(buffer, sizeof buffer - out_left);
    // E2BIG only means the buffer filled, so the loop drains it and continues. Any other failure
    // is a bad or unconvertible byte at in_ptr.
    if (done == static_cast<std::size_t>(-1) && errno != E2BIG) {
      // Skip one invalid input byte (or one whole UTF-8 character the target lacks).
      std::size_t skip = 1;
      if (from == "UTF-8") {
        // From UTF-8, the continuation bytes (10xxxxxx) after the lead byte are skipped too, so an
        // "é" (C3 A9) that the target lacks yields one replacement, not two.
        while (skip < in_left && (static_cast<unsigned char>(in_ptr[skip]) & 0xC0U) == 0x80U)
          ++skip;
      }
      out += replacement;
      in_ptr += skip;
      in_left -= skip;
    }
  }
  ::iconv_close(cd);
  return out;
}

}  // namespace

const std::string& AnsiCodePage() {
  return CodePageSlot();
}

void SetAnsiCodePage(const std::string& name) {
  if (name.empty() || IsUtf8(name)) {
    CodePageSlot() = "UTF-8";
    return;
  }
  // Only the direction from the named page to UTF-8 is tested.
  iconv_t cd = ::iconv_open("UTF-8", name.c_str());
  if (IsInvalid(cd)) throw Error("Unknown code page: " + name);
  ::iconv_close(cd);
  CodePageSlot() = name;
}

std::string ToAnsi(std::string_view utf8) {
  if (IsUtf8(AnsiCodePage())) return std::string(utf8);
  return Convert(utf8, AnsiCodePage(), "UTF-8", "?");
}

std::string FromAnsi(std::string_view bytes) {
  // The mark is removed before conversion, whichever page is in force.
  bytes = StripUtf8Bom(bytes);
  if (IsUtf8(AnsiCodePage())) return std::string(bytes);
  return Convert(bytes, "UTF-8", AnsiCodePage(), "\xEF\xBF\xBD");
}

std::string_view StripUtf8Bom(std::string_view bytes) {
  if (bytes.starts_with(kUtf8Bom)) bytes.remove_prefix(kUtf8Bom.size());
  return bytes;
}

std::vector<std::string> SplitLines(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t pos = 0; pos < text.size(); ++pos) {
    if (text[pos] != '\r' && text[pos] != '\n') continue;
    lines.emplace_back(text.substr(start, pos - start));
    // CR LF counts as one line end: "a\r\nb\n" gives "a" and "b", "\r\r\n" gives two empty lines,
    // and empty text gives no lines.
    if (text[pos] == '\r' && pos + 1 < text.size() && text[pos + 1] == '\n') ++pos;
    start = pos + 1;
  }
  if (start < text.size()) lines.emplace_back(text.substr(start));
  return lines;
}

}  // namespace vellutab::codepage
