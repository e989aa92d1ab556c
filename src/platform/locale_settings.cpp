/*
 * Builds the regional settings of the process from one of four fixed profiles, or from the C
 * library's locale data with its strftime pictures turned into Windows pictures. After that,
 * single fields can be replaced through an override lookup. ResolveLocale picks the base from
 * VELLUTAB_LOCALE or the environment's locale variables, falls back to en-US, and applies the
 * overrides last. CurrentSlot keeps one process-wide copy, built without overrides on first use.
 * SetCurrentLocale replaces that copy and CurrentLocale returns a reference to it.
 */
#include "platform/locale_settings.h"

#include <cstdlib>
#include <memory>

#include <langinfo.h>
#include <locale.h>

#include "platform/text.h"

namespace vellutab {
namespace {

constexpr std::array<const char*, 12> kEnglishMonths = {
    "January", "February", "March",     "April",   "May",      "June",
    "July",    "August",   "September", "October", "November", "December"};
constexpr std::array<const char*, 7> kEnglishDays = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                     "Thursday", "Friday", "Saturday"};

template <std::size_t N>
std::array<std::string, N> Names(const std::array<const char*, N>& names) {
  std::array<std::string, N> out;
  for (std::size_t i = 0; i < N; ++i)
    out[i] = names[i];
  return out;
}

// Cuts each name to its first three bytes, which for the ASCII English names gives "Jan" and
// "Sun".
template <std::size_t N>
std::array<std::string, N> FirstThree(const std::array<const char*, N>& names) {
  std::array<std::string, N> out;
  for (std::size_t i = 0; i < N; ++i)
    out[i] = std::string(names[i]).substr(0, 3);
  return out;
}

// The values follow the field order of LocaleSettings, so a new or moved field there must be
// matched here and in German and French.
LocaleSettings EnglishUs() {
  return {".",
          ",",
          "/",
          ":",
          "M/d/yyyy",
          "h:mm:ss tt",
          FirstThree(kEnglishMonths),
          Names(kEnglishMonths),
          FirstThree(kEnglishDays),
          Names(kEnglishDays),
          "AM",
          "PM",
          "English (United States)"};
}

// Starts from en-US and changes only the date and time pictures, the AM/PM texts and the name; the
// separators and the month and day names stay English.
LocaleSettings EnglishGb() {
  LocaleSettings s = EnglishUs();
  s.ShortDateFormat = "dd/MM/yyyy";
  s.LongTimeFormat = "HH:mm:ss";
  s.TimeAMString = "am";
  s.TimePMString = "pm";
  s.LanguageName = "English (United Kingdom)";
  return s;
}

LocaleSettings German() {
  return {",",
          ".",
          ".",
          ":",
          "dd.MM.yyyy",
          "HH:mm:ss",
          {"Jan", "Feb", "Mär", "Apr", "Mai", "Jun", "Jul", "Aug", "Sep", "Okt", "Nov", "Dez"},
          {"Januar", "Februar", "März", "April", "Mai", "Juni", "Juli", "August", "September",
           "Oktober", "November", "Dezember"},
          {"So", "Mo", "Di", "Mi", "Do", "Fr", "Sa"},
          {"Sonntag", "Montag", "Dienstag", "Mittwoch", "Donnerstag", "Freitag", "Samstag"},
          "AM",
          "PM",
          "German (Germany)"};
}

LocaleSettings French() {
  // The thousands separator is the no-break space U+00A0, not an ordinary blank.
  return {",",
          "\u00A0",
          "/",
          ":",
          "dd/MM/yyyy",
          "HH:mm:ss",
          {"janv.", "févr.", "mars", "avr.", "mai", "juin", "juil.", "août", "sept.", "oct.",
           "nov.", "déc."},
          {"janvier", "février", "mars", "avril", "mai", "juin", "juillet", "août", "septembre",
           "octobre", "novembre", "décembre"},
          {"dim.", "lun.", "mar.", "mer.", "jeu.", "ven.", "sam."},
          {"dimanche", "lundi", "mardi", "mercredi", "jeudi", "vendredi", "samedi"},
          "AM",
          "PM",
          "French (France)"};
}

// Windows picture for a strftime format, and the first separator between its fields.
struct Picture {
  std::string format;
  std::string separator;
};

// Walks the format once: literal characters are copied, each %-conversion becomes its Windows
// letters, and the E, O and - modifiers are skipped. The separator is the first literal after some
// field has been written, so "%d.%m.%Y" gives "dd.MM.yyyy" with "."; a leading literal never
// counts. Unknown conversions are dropped, and a lone "%" at the end is kept as text.
Picture PictureFromStrftime(std::string_view posix) {
  Picture out;
  for (std::size_t i = 0; i < posix.size(); ++i) {
    if (posix[i] != '%' || i + 1 == posix.size()) {
      if (out.separator.empty() && !out.format.empty()) out.separator = std::string(1, posix[i]);
      out.format += posix[i];
      continue;
    }
    std::size_t code = i + 1;
    if (posix[code] == 'E' || posix[code] == 'O' || posix[code] == '-') ++code;
    i = code;
    if (code >= posix.size()) break;
    switch (posix[code]) {
      case 'd':
        out.format += "dd";
        break;
      case 'e':
        out.format += "d";
        break;
      case 'm':
        out.format += "MM";
        break;
      case 'y':
        out.format += "yy";
        break;
      case 'Y':
        out.format += "yyyy";
        break;
      case 'b':
      case 'h':
        out.format += "MMM";
        break;
      case 'B':
        out.format += "MMMM";
        break;
      case 'a':
        out.format += "ddd";
        break;
      case 'A':
        out.format += "dddd";
        break;
      case 'H':
        out.format += "HH";
        break;
      case 'k':
        out.format += "H";
        break;
      case 'I':
        out.format += "hh";
        break;
      case 'l':
        out.format += "h";
        break;
      case 'M':
        out.format += "mm";
        break;
      case 'S':
        out.format += "ss";
        break;
      case 'p':
      case 'P':
        out.format += "tt";
        break;
      case 'T':
        out.format += "HH:mm:ss";
        if (out.separator.empty()) out.separator = ":";
        break;
      case 'R':
        out.format += "HH:mm";
        if (out.separator.empty()) out.separator = ":";
        break;
      case 'r':
        out.format += "hh:mm:ss tt";
        if (out.separator.empty()) out.separator = ":";
        break;
      case 'D':
        out.format += "MM/dd/yy";
        if (out.separator.empty()) out.separator = "/";
        break;
      case 'F':
        out.format += "yyyy-MM-dd";
        if (out.separator.empty()) out.separator = "-";
        break;
      case '%':
        out.format += '%';
        break;
      default:
        break;
    }
  }
  return out;
}

// Opens the named locale for numbers and time only; nothing when the C library does not know it.
// The unique_ptr frees the handle on return, and each nl_langinfo_l result is copied into a
// std::string before that happens.
std::optional<LocaleSettings> FromCLibrary(const std::string& name) {
  locale_t raw =
      ::newlocale(LC_NUMERIC_MASK | LC_TIME_MASK, name.c_str(), static_cast<locale_t>(nullptr));
  if (raw == static_cast<locale_t>(nullptr)) return std::nullopt;
  const std::unique_ptr<std::remove_pointer_t<locale_t>, decltype(&::freelocale)> loc(
      raw, &::freelocale);
  const auto item = [&](nl_item what) { return std::string(::nl_langinfo_l(what, loc.get())); };

  // Starting from en-US keeps the en-US date or time separator when a picture has none of its own,
  // and fills LanguageName if nothing else does.
  LocaleSettings s = EnglishUs();
  s.DecimalSeparator = item(RADIXCHAR);
  s.ThousandSeparator = item(THOUSEP);
  const Picture date = PictureFromStrftime(item(D_FMT));
  s.ShortDateFormat = date.format;
  if (!date.separator.empty()) s.DateSeparator = date.separator;
  const Picture time = PictureFromStrftime(item(T_FMT));
  s.LongTimeFormat = time.format;
  if (!time.separator.empty()) s.TimeSeparator = time.separator;
  // ABMON_1, MON_1, ABDAY_1 and DAY_1 are stepped through as consecutive items; day 0 is Sunday.
  for (int m = 0; m < 12; ++m) {
    s.ShortMonthNames[static_cast<std::size_t>(m)] = item(ABMON_1 + m);
    s.LongMonthNames[static_cast<std::size_t>(m)] = item(MON_1 + m);
  }
  for (int d = 0; d < 7; ++d) {
    s.ShortDayNames[static_cast<std::size_t>(d)] = item(ABDAY_1 + d);
    s.LongDayNames[static_cast<std::size_t>(d)] = item(DAY_1 + d);
  }
  s.TimeAMString = item(AM_STR);
  s.TimePMString = item(PM_STR);
  s.LanguageName = name;
  return s;
}

// Fills the list from the front with the trimmed comma-separated items: "Jan, Feb" replaces the
// first two names and keeps the other ten, and items past N are ignored.
template <std::size_t N>
void OverrideList(std::array<std::string, N>& names, const std::optional<std::string>& value) {
  if (!value) return;
  std::size_t index = 0;
  std::size_t start = 0;
  for (; index < N; ++index) {
    const std::size_t comma = value->find(',', start);
    names[index] = std::string(text::Trim(std::string_view(*value).substr(start, comma - start)));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
}

// Each override key is the field's own name. A key that is set replaces the field even when its
// value is empty; LanguageName has no key.
void ApplyOverrides(LocaleSettings& s, const LocaleOverrideLookup& overrides) {
  const auto set = [&](std::string_view key, std::string& field) {
    if (auto value = overrides(key)) field = *value;
  };
  set("DecimalSeparator", s.DecimalSeparator);
  set("ThousandSeparator", s.ThousandSeparator);
  set("DateSeparator", s.DateSeparator);
  set("TimeSeparator", s.TimeSeparator);
  set("ShortDateFormat", s.ShortDateFormat);
  set("LongTimeFormat", s.LongTimeFormat);
  set("TimeAMString", s.TimeAMString);
  set("TimePMString", s.TimePMString);
  OverrideList(s.ShortMonthNames, overrides("ShortMonthNames"));
  OverrideList(s.LongMonthNames, overrides("LongMonthNames"));
  OverrideList(s.ShortDayNames, overrides("ShortDayNames"));
  OverrideList(s.LongDayNames, overrides("LongDayNames"));
}

// The first non-empty of LC_ALL, LC_TIME and LANG, in that order, else "C", which
// LocaleFromPosixName reads as en-US.
std::string EnvironmentLocaleName() {
  for (const char* variable : {"LC_ALL", "LC_TIME", "LANG"}) {
    if (const char* value = std::getenv(variable); value != nullptr && *value != '\0') return value;
  }
  return "C";
}

// A function-local static, resolved once on the first call and afterwards changed only by
// SetCurrentLocale.
LocaleSettings& CurrentSlot() {
  static LocaleSettings settings =
      ResolveLocale([](std::string_view) { return std::optional<std::string>(); });
  return settings;
}

}  // namespace

std::optional<LocaleSettings> BuiltInLocale(std::string_view name) {
  // Lower-casing and turning "_" into "-" make "de_DE", "DE-de" and "de-DE" the same key.
  std::string key = text::LowerCase(name);
  for (char& c : key) {
    if (c == '_') c = '-';
  }
  if (key == "en-us") return EnglishUs();
  if (key == "en-gb") return EnglishGb();
  if (key == "de-de") return German();
  if (key == "fr-fr") return French();
  return std::nullopt;
}

std::optional<LocaleSettings> LocaleFromPosixName(const std::string& name) {
  // C, POSIX, C.UTF-8 and an empty name all read as en-US without asking the C library.
  if (name.empty() || name == "C" || name == "POSIX" || name.starts_with("C.")) return EnglishUs();
  // Cuts off the codeset and modifier, so "de_DE.UTF-8" and "de_DE@euro" both look up "de_DE"; the
  // full name still goes to the C library when no profile matches.
  const std::string language_territory = name.substr(0, name.find_first_of(".@"));
  if (auto profile = BuiltInLocale(language_territory)) return profile;
  return FromCLibrary(name);
}

LocaleSettings ResolveLocale(const LocaleOverrideLookup& overrides) {
  std::optional<LocaleSettings> base;
  // VELLUTAB_LOCALE is tried first as a profile name and then as a POSIX name; if both fail, the
  // environment's locale is used as though the variable were unset.
  if (const char* chosen = std::getenv("VELLUTAB_LOCALE"); chosen != nullptr && *chosen != '\0') {
    base = BuiltInLocale(chosen);
    if (!base) base = LocaleFromPosixName(chosen);
  }
  if (!base) base = LocaleFromPosixName(EnvironmentLocaleName());
  LocaleSettings settings = base ? *base : EnglishUs();
  ApplyOverrides(settings, overrides);
  return settings;
}

const LocaleSettings& CurrentLocale() {
  return CurrentSlot();
}

void SetCurrentLocale(LocaleSettings settings) {
  CurrentSlot() = std::move(settings);
}

}  // namespace vellutab
