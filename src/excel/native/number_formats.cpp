#include "excel/native/number_formats.h"

#include <charconv>
#include <cmath>

#include "excel/native/date_picture.h"
#include "excel/native/date_serial.h"
#include "excel/native/round_half_away.h"
#include "excel/native/significant_digits.h"
#include "excel/native/text_sink.h"
#include "platform/error.h"
#include "platform/number_text.h"

namespace vellutab {
namespace {

constexpr int kShortDateId = 14;
constexpr int kLongTimeId = 20;
constexpr int kDateTimeId = 22;

struct BuiltIn {
  int id;
  std::string_view text;
};

constexpr BuiltIn kBuiltIns[] = {
    {1, "0"},
    {2, "0.00"},
    {3, "#,##0"},
    {4, "#,##0.00"},
    {9, "0%"},
    {10, "0.00%"},
    {11, "0.00E+00"},
    {12, "# ?/?"},
    {13, "# ?\?/?\?"},
    {14, "m/d/yy"},
    {15, "d-mmm-y"},
    {16, "d-mmm"},
    {17, "mmmm-yy"},
    {18, "h:mm AM/PM"},
    {19, "h:mm:ss AM/PM"},
    {20, "h:mm"},
    {21, "h:mm:SS"},
    {22, "m/d/yy h:mm"},
    {37, "_(#,##0_);(#,##0)"},
    {38, "_(#,##0_);[Red](#,##0)"},
    {39, "_(#,##0.00_);(#,##0.00)"},
    {40, "_(#,##0.00_);[Red](#,##0.00)"},
    {45, "mm:ss"},
    {46, "[h]:mm:ss"},
    {47, "mm:ss.0"},
    {48, "# #0.0E+0"},
    {49, "@"},
};

// Appends what `put` writes to a buffer (given its start, it returns the end) in one piece. The
// buffer holds a general number: a sign, up to 16 digits and a decimal separator of up to 8
// bytes; a longer separator gets a larger one.
template <typename Put>
void AppendBuilt(std::string& out, std::string_view separator, Put put) {
  constexpr std::size_t kCapacity = 48;
  if (separator.size() <= 8) {
    char buffer[kCapacity];
    out.append(buffer, static_cast<std::size_t>(put(buffer) - buffer));
  } else {
    std::string buffer(kCapacity + separator.size(), '\0');
    out.append(buffer.data(), static_cast<std::size_t>(put(buffer.data()) - buffer.data()));
  }
}

// The general text of the values AppendGeneral leaves: whole numbers from 2^31 on, longer
// fractions and the rest. Kept out of line, so the common way stays small.
[[gnu::noinline]] void AppendOtherGeneral(std::string& out, double value,
                                          const LocaleSettings& locale) {
  const std::string_view separator = locale.DecimalSeparator;
  const double magnitude = std::fabs(value);
  if (value == std::trunc(value)) {
    if (value != 0 && magnitude < 1e15) {
      char digits[24];
      const auto written =
          std::to_chars(digits, digits + sizeof digits, static_cast<long long>(value));
      out.append(digits, written.ptr);
    } else {
      out += FloatToStr(value, locale);
    }
    return;
  }
  // Short decimals took the quick way, so what is left from 1 on is shown with its 15
  // significant digits, as FloatToStr rounds them; smaller and larger values go to FloatToStr.
  char exact[16];
  int exponent = 0;
  if (!FifteenDigits(value, exact, exponent)) {
    out += FloatToStr(value, locale);
    return;
  }
  std::size_t count = 15;
  while (count > 1 && exact[count - 1] == '0')
    --count;
  const std::string_view digits(exact, count);
  AppendBuilt(out, separator, [&](char* to) {
    if (value < 0) *to++ = '-';
    const auto integer_digits = static_cast<std::size_t>(exponent) + 1;
    if (count <= integer_digits) {
      // Rounded to 15 digits, the value may have no fraction left.
      to = PutBytes(to, digits);
      for (std::size_t k = count; k < integer_digits; ++k)
        *to++ = '0';
      return to;
    }
    to = PutBytes(to, digits.substr(0, integer_digits));
    to = PutBytes(to, separator);
    return PutBytes(to, digits.substr(integer_digits));
  });
}

}  // namespace

// Whole numbers, short decimals and other values from 1 to 10^15, most numeric cells, are written
// from their digits found here; the text is the one FloatToStr gives (no exponent for them,
// trailing zeros dropped).
void AppendGeneral(std::string& out, double value, const LocaleSettings& locale) {
  const std::string_view separator = locale.DecimalSeparator;
  const double magnitude = std::fabs(value);
  if (magnitude < 2147483648.0 && value != 0) {
    const auto truncated = static_cast<std::uint32_t>(magnitude);
    if (static_cast<double>(truncated) == magnitude) {
      // A whole number, what most cells hold.
      AppendBuilt(out, separator, [&](char* to) {
        if (value < 0) *to++ = '-';
        return PutUnsigned(to, truncated);
      });
      return;
    }
    // Decimals of up to four places below 2^31: their ten-thousandths are an exact integer
    // (division rounds correctly, so equality means the value is the double nearest to
    // scaled / 10^4).
    const auto scaled = RoundHalfAway(magnitude * 10000);
    if (static_cast<double>(scaled) / 10000 == magnitude) {
      const auto whole = static_cast<std::uint32_t>(scaled / 10000);
      auto fraction = static_cast<std::uint32_t>(scaled % 10000);
      AppendBuilt(out, separator, [&](char* to) {
        if (value < 0) *to++ = '-';
        to = PutUnsigned(to, whole);
        if (fraction == 0) return to;
        to = PutBytes(to, separator);
        int places = 4;
        for (; fraction % 10 == 0; fraction /= 10)
          --places;
        return PutDigits(to, fraction, places);
      });
      return;
    }
  }
  AppendOtherGeneral(out, value, locale);
}

std::optional<std::string_view> BuiltInNumberFormat(int id) {
  for (const BuiltIn& entry : kBuiltIns) {
    if (entry.id == id) return entry.text;
  }
  return std::nullopt;
}

TNumberFormatTable::TNumberFormatTable() {
  Reset();
}

TNumberFormatTable TNumberFormatTable::CopyOfTexts() const {
  TNumberFormatTable copy;
  copy.texts_ = texts_;
  return copy;
}

void TNumberFormatTable::Reset() {
  texts_.clear();
  masks_.clear();
  resolved_.clear();
  for (const BuiltIn& entry : kBuiltIns)
    texts_.emplace(entry.id, std::string(entry.text));
}

void TNumberFormatTable::SetFormat(int id, std::string text) {
  texts_[id] = std::move(text);
  masks_.erase(id);
  resolved_.clear();
}

const std::string* TNumberFormatTable::FormatText(int id) const {
  const auto it = texts_.find(id);
  return it == texts_.end() ? nullptr : &it->second;
}

const TNumberFormatTable::CachedMask& TNumberFormatTable::Mask(int id,
                                                               const std::string& text) const {
  const auto found = masks_.find(id);
  if (found != masks_.end()) return found->second;
  CachedMask entry;
  try {
    auto mask = std::make_unique<TNumberFormatMask>();
    mask->Parse(text);
    entry.mask = std::move(mask);
  } catch (const Error& e) {
    entry.error = e.what();
  }
  return masks_.emplace(id, std::move(entry)).first->second;
}

const TDatePicture& TNumberFormatTable::Picture(TDatePicture& cached,
                                                const std::string& text) const {
  if (cached.Text() != text) cached = TDatePicture(text);
  return cached;
}

std::string TNumberFormatTable::DisplayText(double value, int id, const LocaleSettings& locale,
                                            bool date1904) const {
  std::string out;
  AppendDisplayText(out, value, id, locale, date1904);
  return out;
}

const TNumberFormatTable::Resolved* TNumberFormatTable::Resolve(int id) const {
  if (id < 0 || id >= kResolvedIds) return nullptr;
  if (resolved_.empty()) resolved_.resize(kResolvedIds);
  Resolved& resolved = resolved_[static_cast<std::size_t>(id)];
  if (!resolved.known) {
    resolved.text = FormatText(id);
    if (resolved.text != nullptr) resolved.mask = &Mask(id, *resolved.text);
    resolved.date_time = IsDateTimeMask(id, resolved.mask);
    resolved.known = true;
  }
  return &resolved;
}

bool TNumberFormatTable::IsDateTimeMask(int id, const CachedMask* mask) {
  if (id == kShortDateId || id == kLongTimeId || id == kDateTimeId) return true;
  // The first section decides: it is the one positive values, dates among them, show through.
  return mask != nullptr && mask->mask && !mask->mask->Sections().empty() &&
         mask->mask->Sections().front().IsDateTime;
}

bool TNumberFormatTable::IsDateTimeFormat(int id) const {
  if (const Resolved* resolved = Resolve(id)) return resolved->date_time;
  const std::string* text = FormatText(id);
  return IsDateTimeMask(id, text == nullptr ? nullptr : &Mask(id, *text));
}

void TNumberFormatTable::AppendDateTime(std::string& out, double value,
                                        const LocaleSettings& locale, bool date1904) const {
  AppendDisplayText(out, value, kDateTimeId, locale, date1904);
}

void TNumberFormatTable::AppendDisplayText(std::string& out, double value, int id,
                                           const LocaleSettings& locale, bool date1904) const {
  if (id == kShortDateId || id == kLongTimeId || id == kDateTimeId) {
    TDateTimeParts parts;
    if (!DecodeDaySerial(value, date1904, true, parts)) {
      out += FloatToStr(value, locale);
    } else if (id == kShortDateId) {
      Picture(short_date_, locale.ShortDateFormat).Append(out, parts, locale);
    } else if (id == kLongTimeId) {
      Picture(long_time_, locale.LongTimeFormat).Append(out, parts, locale);
    } else {
      Picture(short_date_, locale.ShortDateFormat).Append(out, parts, locale);
      if (value != std::floor(value)) {
        out += ' ';
        Picture(long_time_, locale.LongTimeFormat).Append(out, parts, locale);
      }
    }
    return;
  }
  const CachedMask* cached = nullptr;
  if (const Resolved* resolved = Resolve(id)) {
    if (resolved->text == nullptr) {
      AppendGeneral(out, value, locale);
      return;
    }
    cached = resolved->mask;
  } else {
    const std::string* text = FormatText(id);
    if (text == nullptr) {
      AppendGeneral(out, value, locale);
      return;
    }
    cached = &Mask(id, *text);
  }
  if (!cached->mask) throw Error(cached->error);
  cached->mask->AppendRendered(out, value, locale, date1904);
}

}  // namespace vellutab
