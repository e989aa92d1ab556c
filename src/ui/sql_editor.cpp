/*
 * Colours SQL text in a QPlainTextEdit. The constructor compiles one regex rule per token kind.
 * Each highlightBlock call paints one line with every rule in turn and then with block comments,
 * which carry over into later lines through the block state. NewSqlEditor builds the monospace,
 * unwrapped editor and attaches a highlighter to its document.
 */
#include "ui/sql_editor.h"

#include <QFontDatabase>

namespace vellutab::ui {
namespace {

QTextCharFormat Format(const QColor& colour, bool bold = false, bool italic = false) {
  QTextCharFormat format;
  format.setForeground(colour);
  if (bold) format.setFontWeight(QFont::Bold);
  format.setFontItalic(italic);
  return format;
}

// Joined by the constructor into one case-insensitive alternation with word boundaries, so
// "selection" does not match "select".
constexpr const char* kKeywords[] = {
    "add",     "all",    "alter",  "and",        "as",     "asc",    "between",  "by",
    "case",    "check",  "column", "constraint", "count",  "create", "database", "default",
    "define",  "delete", "desc",   "distinct",   "drop",   "else",   "end",      "exists",
    "foreign", "from",   "full",   "group",      "having", "in",     "index",    "inner",
    "insert",  "into",   "is",     "join",       "key",    "left",   "like",     "not",
    "null",    "on",     "or",     "order",      "outer",  "pragma", "primary",  "references",
    "right",   "select", "set",    "table",      "then",   "top",    "truncate", "union",
    "unique",  "update", "values", "view",       "when",   "where",  "with"};

}  // namespace

TSqlHighlighter::TSqlHighlighter(QTextDocument* document) : QSyntaxHighlighter(document) {
  QStringList words;
  for (const char* word : kKeywords)
    words << QString::fromLatin1(word);
  rules_.push_back({QRegularExpression(QStringLiteral("\\b(%1)\\b").arg(words.join('|')),
                                       QRegularExpression::CaseInsensitiveOption),
                    Format(Qt::darkBlue, true)});
  // Whole numbers and decimals such as "12.5"; the boundaries keep the 1 of "col1" uncoloured,
  // since 'l' and '1' are both word characters.
  rules_.push_back(
      {QRegularExpression(QStringLiteral("\\b\\d+(\\.\\d+)?\\b")), Format(Qt::darkCyan)});
  rules_.push_back({QRegularExpression(QStringLiteral("\\[[^\\]]*\\]")), Format(Qt::darkMagenta)});
  // No escape is recognised, so 'it''s' is coloured as two adjacent strings.
  rules_.push_back({QRegularExpression(QStringLiteral("'[^']*'|\"[^\"]*\"")), Format(Qt::darkRed)});
  rules_.push_back(
      {QRegularExpression(QStringLiteral("--[^\\n]*")), Format(Qt::darkGreen, false, true)});
  comment_ = Format(Qt::darkGreen, false, true);
}

void TSqlHighlighter::highlightBlock(const QString& text) {
  // Rules run in the order added, and later formats overwrite earlier ones, so "select" inside a
  // string or after "--" keeps the string or comment colour.
  for (const Rule& rule : rules_) {
    for (auto match = rule.pattern.globalMatch(text); match.hasNext();) {
      const QRegularExpressionMatch found = match.next();
      setFormat(static_cast<int>(found.capturedStart()), static_cast<int>(found.capturedLength()),
                rule.format);
    }
  }
  // Block comments may span lines: the block state says whether one is still open.
  setCurrentBlockState(0);
  qsizetype start = previousBlockState() == 1 ? 0 : text.indexOf(QStringLiteral("/*"));
  while (start >= 0) {
    const qsizetype end = text.indexOf(QStringLiteral("*/"), start + 2);
    qsizetype length = 0;
    if (end < 0) {
      setCurrentBlockState(1);
      length = text.size() - start;
    } else {
      length = end - start + 2;
    }
    setFormat(static_cast<int>(start), static_cast<int>(length), comment_);
    start = text.indexOf(QStringLiteral("/*"), start + length);
  }
}

QPlainTextEdit* NewSqlEditor(QWidget* parent, const QString& object_name, bool read_only) {
  auto* editor = new QPlainTextEdit(parent);
  editor->setObjectName(object_name);
  editor->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  editor->setLineWrapMode(QPlainTextEdit::NoWrap);
  editor->setReadOnly(read_only);
  // Parented to the document, so it is destroyed with the editor and no pointer is kept.
  new TSqlHighlighter(editor->document());
  return editor;
}

}  // namespace vellutab::ui
