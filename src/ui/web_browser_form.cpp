/*
 * Shows a server's answer as rich text in a modal dialog. The view fetches no resources at all,
 * and a clicked link goes to the desktop shell only for web and mail schemes. ShowWebPage builds
 * the dialog on the stack and blocks in exec until it closes.
 */
#include "ui/web_browser_form.h"

#include <QVBoxLayout>

#include "platform/shell.h"
#include "platform/text.h"
#include "ui/interactive_program.h"
#include "ui/qt_text.h"

namespace vellutab::ui {

TAnswerView::TAnswerView(QWidget* parent) : QTextBrowser(parent) {
  setObjectName(QStringLiteral("wbAnswer"));
  // Clicked links are not followed inside the view; the anchorClicked handler below decides what
  // happens.
  setOpenLinks(false);
  setOpenExternalLinks(false);
  connect(this, &QTextBrowser::anchorClicked, this, Guarded([](const QUrl& link) {
            const QString scheme = link.scheme().toLower();
            // The scheme is lower-cased, so "HTTPS" passes too; file, javascript or any other
            // scheme is dropped without a message.
            if (scheme == QLatin1String("http") || scheme == QLatin1String("https") ||
                scheme == QLatin1String("mailto")) {
              ShellOpen(FromQ(link.toString()));
            }
          }));
}

QVariant TAnswerView::loadResource(int, const QUrl&) {
  // Not an invalid value: with one the document would read a local file by itself.
  return QByteArray();
}

TWebBrowserForm::TWebBrowserForm(const std::string& answer, QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("TWebBrowserForm"));
  setWindowTitle(QStringLiteral("Web Browser"));
  view_ = new TAnswerView(this);
  std::string page(text::Trim(answer));
  if (!page.starts_with("<html>")) page.insert(0, "<html>");
  view_->setHtml(ToQ(page));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(view_);
  // 70 by 30 widths and heights of "M" in the dialog's font, so the size scales with the font.
  const QSize text = fontMetrics().size(0, QStringLiteral("M"));
  resize(text.width() * 70, text.height() * 30);
}

void ShowWebPage(const std::string& answer, bool maximised, QWidget* parent) {
  TWebBrowserForm form(answer, parent);
  if (maximised) form.setWindowState(Qt::WindowMaximized);
  form.exec();
}

}  // namespace vellutab::ui
