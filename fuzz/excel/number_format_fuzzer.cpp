// Parses arbitrary format texts and renders a few values through them in two locales.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "excel/native/number_format_mask.h"
#include "platform/error.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const vellutab::LocaleSettings us = *vellutab::BuiltInLocale("en-US");
  static const vellutab::LocaleSettings de = *vellutab::BuiltInLocale("de-DE");
  // The values cover zero, signs, fractions, and tiny and huge magnitudes, so extreme values reach
  // the renderer.
  static constexpr double kValues[] = {0,    1,     -1,      0.5,   43855.75, -1234.5678,
                                       1e20, -1e-9, 2958466, 1e300, -1e300,   123456789.125};
  vellutab::TNumberFormatMask mask;
  try {
    // A format text the parser refuses ends this input; only a mask that parsed is rendered.
    mask.Parse(std::string_view(reinterpret_cast<const char*>(data), size));
  } catch (const vellutab::Error&) {
    return 0;
  }
  // Each value is rendered in both locales, with the last argument set differently for each.
  for (const double value : kValues) {
    (void)mask.Render(value, us, false);
    (void)mask.Render(value, de, true);
  }
  return 0;
}
