#pragma once

#include <string>
#include <string_view>

#include "automation/scheduled_task.h"

namespace vellutab {

// The task as lines "<prefix><Key>=<value>", one key per property and one "Trigger" line per
// trigger, in a fixed order. Values keep every character: "%", "\" and control characters are
// written as "%XX", so a value never spans or continues a line.
std::string TaskRecordLines(const ScheduledTask& task, std::string_view key_prefix);

// The task of the lines that start with `key_prefix` in `text`; other lines are skipped, so the
// record can live among a unit file's settings. Reads back exactly what TaskRecordLines wrote.
// Raises Error "The stored task "<origin>" is damaged." when a value cannot be read or the name is
// missing.
ScheduledTask TaskOfRecordLines(std::string_view text, std::string_view key_prefix,
                                const std::string& origin);

}  // namespace vellutab
