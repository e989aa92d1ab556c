#pragma once

// Text crosses into the widgets here: the program keeps UTF-8 std::string, Qt keeps QString.

#include <QString>
#include <string>
#include <string_view>

namespace vellutab::ui {

inline QString ToQ(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

inline std::string FromQ(const QString& text) {
  return text.toStdString();
}

// A Windows-style file filter ("desc|pattern;pattern|desc2|...") as Qt writes it
// ("desc (pattern pattern);;desc2 (...)"). The description keeps its own text.
QString QtFileFilter(std::string_view windows_filter);

}  // namespace vellutab::ui
