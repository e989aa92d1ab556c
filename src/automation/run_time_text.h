#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "platform/locale_settings.h"

namespace vellutab {

// A task's next or last run as the task list shows it: the regional settings' short date and long
// time, or "Never" when there is none.
std::string RunTimeText(const std::optional<std::chrono::local_seconds>& when,
                        const LocaleSettings& locale);

// The same as the properties dialog shows it: the long time, a comma and a blank, the long date;
// or "Never".
std::string LongRunTimeText(const std::optional<std::chrono::local_seconds>& when,
                            const LocaleSettings& locale);

}  // namespace vellutab
