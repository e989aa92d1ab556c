#pragma once

// The page a report server answers with, shown as rich text: no scripts run and nothing is
// loaded from anywhere, not even from local files; a link opens in the desktop's browser when
// clicked.

#include <QDialog>
#include <QTextBrowser>
#include <string>

namespace vellutab::ui {

// A text browser that loads no resources.
class TAnswerView : public QTextBrowser {
 public:
  explicit TAnswerView(QWidget* parent);
  QVariant loadResource(int type, const QUrl& name) override;
};

class TWebBrowserForm : public QDialog {
 public:
  // The answer, trimmed and with "<html>" put in front unless it begins with it.
  TWebBrowserForm(const std::string& answer, QWidget* parent);
  TAnswerView& View() const { return *view_; }

 private:
  TAnswerView* view_;
};

// Shows the answer modally, maximised when asked.
void ShowWebPage(const std::string& answer, bool maximised, QWidget* parent);

}  // namespace vellutab::ui
