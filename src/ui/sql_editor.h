#pragma once

// The SQL editors of the program: monospace text with SQL highlighting (keywords, strings,
// bracketed names, comments, numbers) and the standard edit popup.

#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QSyntaxHighlighter>
#include <vector>

namespace vellutab::ui {

class TSqlHighlighter : public QSyntaxHighlighter {
 public:
  explicit TSqlHighlighter(QTextDocument* document);

 protected:
  void highlightBlock(const QString& text) override;

 private:
  struct Rule {
    QRegularExpression pattern;
    QTextCharFormat format;
  };
  std::vector<Rule> rules_;
  QTextCharFormat comment_;
};

// A new editor with the highlighter, without word wrap; `read_only` for the editors that only
// show a statement.
QPlainTextEdit* NewSqlEditor(QWidget* parent, const QString& object_name, bool read_only = false);

}  // namespace vellutab::ui
