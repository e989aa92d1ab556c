#include "ui/qt_text.h"

#include <QStringList>

namespace vellutab::ui {

QString QtFileFilter(std::string_view windows_filter) {
  const QStringList parts = ToQ(windows_filter).split(QLatin1Char('|'));
  QStringList filters;
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    QString description = parts[i];
    const QString patterns = parts[i + 1].split(QLatin1Char(';')).join(QLatin1Char(' '));
    // Qt reads the patterns from the last parentheses; a description that already shows them
    // ("Access files (*.mdb;*.accdb)") keeps its words and gets Qt's list appended.
    const qsizetype paren = description.lastIndexOf(QLatin1Char('('));
    if (paren > 0) description = description.left(paren).trimmed();
    filters << description + QStringLiteral(" (") + patterns + QLatin1Char(')');
  }
  return filters.join(QStringLiteral(";;"));
}

}  // namespace vellutab::ui
