#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace vellutab {

// The user's regional settings, read once at start and never changed while the program runs.
// Date and time pictures use the Windows conventions ("M/d/yyyy", "h:mm:ss tt") because the
// formatting code of the program speaks them. Day names start with Sunday.
struct LocaleSettings {
  std::string DecimalSeparator;
  std::string ThousandSeparator;
  std::string DateSeparator;
  std::string TimeSeparator;
  std::string ShortDateFormat;
  std::string LongTimeFormat;
  std::array<std::string, 12> ShortMonthNames;
  std::array<std::string, 12> LongMonthNames;
  std::array<std::string, 7> ShortDayNames;
  std::array<std::string, 7> LongDayNames;
  std::string TimeAMString;
  std::string TimePMString;
  std::string LanguageName;  // display name of the language, for system information texts

  bool operator==(const LocaleSettings&) const = default;
};

// A built-in profile by name ("en-US", "en-GB", "de-DE", "fr-FR"; "_" works as "-", any case).
std::optional<LocaleSettings> BuiltInLocale(std::string_view name);

// Settings for a POSIX locale name such as "de_DE.UTF-8": the built-in profile of its language and
// territory when there is one, "C"/"POSIX"/empty as en-US, otherwise read from the C library's
// locale data. Nothing when the system does not know the locale.
std::optional<LocaleSettings> LocaleFromPosixName(const std::string& name);

// Looks up one override by key; nothing when the key is not set.
using LocaleOverrideLookup = std::function<std::optional<std::string>(std::string_view key)>;

// The settings of this process: VELLUTAB_LOCALE (a built-in profile or POSIX locale name) when set,
// else the LC_TIME/LC_NUMERIC locale of the environment; then every field `overrides` sets (keys
// named as the fields; name lists separated by ","). An unknown locale falls back to en-US.
LocaleSettings ResolveLocale(const LocaleOverrideLookup& overrides);

// The process-wide settings. Until SetCurrentLocale is called they are ResolveLocale without
// overrides.
const LocaleSettings& CurrentLocale();
void SetCurrentLocale(LocaleSettings settings);

}  // namespace vellutab
