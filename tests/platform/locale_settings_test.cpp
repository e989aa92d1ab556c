/*
 * Tests for locale resolution. BuiltInLocale looks up profiles by name, and LocaleFromPosixName
 * maps POSIX names. ResolveLocale takes the profile named in VELLUTAB_LOCALE or else the one from
 * the POSIX environment, then applies field overrides from a lookup function. ScopedEnv sets a
 * variable for the test's scope, and From wraps a map as such a lookup.
 */
#include "platform/locale_settings.h"

#include <map>

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace vellutab {
namespace {

using testing::ScopedEnv;

LocaleOverrideLookup From(std::map<std::string, std::string> values) {
  // The map is moved into the lambda, so the lookup owns it and stays valid after From returns. A
  // missing key yields nullopt, meaning no override.
  return [values = std::move(values)](std::string_view key) -> std::optional<std::string> {
    const auto it = values.find(std::string(key));
    if (it == values.end()) return std::nullopt;
    return it->second;
  };
}

const LocaleOverrideLookup kNone = From({});

TEST(LocaleSettings, TheCLocaleReadsAsEnglishUnitedStates) {
  ScopedEnv all("LC_ALL", "C");
  // An empty choice counts as none, so LC_ALL=C decides and reads as en-US.
  ScopedEnv chosen("VELLUTAB_LOCALE", "");
  const LocaleSettings s = ResolveLocale(kNone);
  EXPECT_EQ(s, *BuiltInLocale("en-US"));
  EXPECT_EQ(s.DecimalSeparator, ".");
  EXPECT_EQ(s.ShortDateFormat, "M/d/yyyy");
  EXPECT_EQ(s.LongTimeFormat, "h:mm:ss tt");
  // Name arrays are zero-based: index 8 is the ninth month and day 0 is Sunday.
  EXPECT_EQ(s.ShortMonthNames[8], "Sep");
  EXPECT_EQ(s.LongDayNames[0], "Sunday");
  EXPECT_EQ(s.TimePMString, "PM");
}

TEST(LocaleSettings, ProfilesByNameInAnySpelling) {
  struct Case {
    const char* name;
    const char* decimal;
    const char* date_separator;
    const char* short_date;
  };
  // Hyphen or underscore and any letter case name the same profile.
  const Case cases[] = {
      {"de-DE", ",", ".", "dd.MM.yyyy"},
      {"de_de", ",", ".", "dd.MM.yyyy"},
      {"en-GB", ".", "/", "dd/MM/yyyy"},
      {"FR-fr", ",", "/", "dd/MM/yyyy"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto s = BuiltInLocale(c.name);
    ASSERT_TRUE(s.has_value());
    EXPECT_EQ(s->DecimalSeparator, c.decimal);
    EXPECT_EQ(s->DateSeparator, c.date_separator);
    EXPECT_EQ(s->ShortDateFormat, c.short_date);
  }
  EXPECT_FALSE(BuiltInLocale("xx-YY").has_value());
}

TEST(LocaleSettings, EnvironmentChoiceThenConfigOverridesWin) {
  ScopedEnv all("LC_ALL", "C");
  ScopedEnv chosen("VELLUTAB_LOCALE", "de-DE");
  // The environment choice wins over LC_ALL.
  EXPECT_EQ(ResolveLocale(kNone), *BuiltInLocale("de-DE"));

  // A list override is split on commas and trimmed. A shorter list replaces only the leading
  // entries, so index 3 keeps the profile's name.
  const LocaleSettings s = ResolveLocale(From({{"DecimalSeparator", "."},
                                               {"ShortDateFormat", "yyyy-MM-dd"},
                                               {"ShortMonthNames", "a, b ,c"}}));
  EXPECT_EQ(s.DecimalSeparator, ".");
  EXPECT_EQ(s.ThousandSeparator, ".");  // untouched fields keep the profile's value
  EXPECT_EQ(s.ShortDateFormat, "yyyy-MM-dd");
  EXPECT_EQ(s.ShortMonthNames[0], "a");
  EXPECT_EQ(s.ShortMonthNames[1], "b");
  EXPECT_EQ(s.ShortMonthNames[2], "c");
  EXPECT_EQ(s.ShortMonthNames[3], "Apr");
}

TEST(LocaleSettings, PosixLocaleNamesMapToProfilesOrFallBack) {
  EXPECT_EQ(LocaleFromPosixName("de_DE.UTF-8"), BuiltInLocale("de-DE"));
  EXPECT_EQ(LocaleFromPosixName("POSIX"), BuiltInLocale("en-US"));
  EXPECT_EQ(LocaleFromPosixName("C.UTF-8"), BuiltInLocale("en-US"));
  // An unknown name gives nullopt, and ResolveLocale then falls back to en-US.
  EXPECT_FALSE(LocaleFromPosixName("zz_ZZ.NOPE").has_value());

  ScopedEnv all("LC_ALL", "zz_ZZ.NOPE");
  ScopedEnv chosen("VELLUTAB_LOCALE", "");
  EXPECT_EQ(ResolveLocale(kNone), *BuiltInLocale("en-US"));
}

}  // namespace
}  // namespace vellutab
