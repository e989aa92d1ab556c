/*
 * Each function builds one small modal dialog on the stack, fills it from its arguments or from
 * the program config, and runs exec() before returning, so every call blocks until the user closes
 * the window. Two local helpers share the work: LinkLabel makes a clickable label that opens its
 * link through the shell and reports a failure in a box, and ReadOnlyMemo makes the read-only text
 * areas of the information, log and text viewers. Only ShowLoadOptions writes a setting back, and
 * only SelectSourceStoreType returns a value.
 */
#include "ui/dialogs.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDate>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>

#include "platform/program_config.h"
#include "platform/shell.h"
#include "ui/interactive_program.h"
#include "ui/logic/about_texts.h"
#include "ui/qt_text.h"

namespace vellutab::ui {
namespace {

// A label that opens its link with the desktop and turns purple once used.
QLabel* LinkLabel(QWidget* parent, const QString& caption, const std::string& link) {
  auto* label = new QLabel(parent);
  label->setObjectName(QStringLiteral("THyperLink"));
  label->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
  // The href is a dummy that the handler ignores. The handler opens the captured link, and the
  // shown text is that link escaped for HTML.
  label->setText(QStringLiteral("<a href=\"x\">%1</a>").arg(ToQ(link).toHtmlEscaped()));
  QObject::connect(label, &QLabel::linkActivated, label,
                   Guarded([label, parent, caption, link](const QString&) {
                     // LinkTarget turns the caption and the link into what ShellOpen opens.
                     // ShellOpen returns empty on success; otherwise it returns a failure text,
                     // whose code selects the warning that is shown.
                     const std::string failure = ShellOpen(LinkTarget(FromQ(caption), link));
                     if (!failure.empty()) {
                       QMessageBox::warning(parent, QStringLiteral("About"),
                                            ToQ(ShellOpenMessage(ShellOpenCode(failure))));
                       return;
                     }
                     // Only a successful open recolours the label, so a failed link keeps its
                     // normal colour.
                     label->setText(QStringLiteral("<a style=\"color: purple\" href=\"x\">%1</a>")
                                        .arg(ToQ(link).toHtmlEscaped()));
                   }));
  return label;
}

// Shared by the information, log and text viewers; each caller sets its own size and wrapping.
QPlainTextEdit* ReadOnlyMemo(QWidget* parent, const QString& name, const std::string& text) {
  auto* memo = new QPlainTextEdit(parent);
  memo->setObjectName(name);
  memo->setReadOnly(true);
  memo->setPlainText(ToQ(text));
  return memo;
}

}  // namespace

void ShowAboutBox(QWidget* parent) {
  QDialog dialog(parent);
  dialog.setObjectName(QStringLiteral("TAboutBox"));
  dialog.setWindowTitle(QStringLiteral("About"));
  auto* icon = new QLabel(&dialog);
  icon->setObjectName(QStringLiteral("imgIcon"));
  // The application's window icon, drawn at 48 by 48 pixels.
  icon->setPixmap(QApplication::windowIcon().pixmap(48, 48));
  auto* product = new QLabel(ToQ(AboutProductText()), &dialog);
  product->setObjectName(QStringLiteral("lblProduct"));
  QFont bold = product->font();
  bold.setBold(true);
  // The product line is 1.3 times the base point size. For example, 9 pt becomes 11.7 pt.
  bold.setPointSizeF(bold.pointSizeF() * 1.3);
  product->setFont(bold);
  auto* version = new QLabel(ToQ(AboutVersionText()), &dialog);
  version->setObjectName(QStringLiteral("TVersionLabel"));
  // The notice receives the current year, taken from the system date each time the box opens.
  auto* notice = new QLabel(ToQ(AboutNoticeText(QDate::currentDate().year())), &dialog);
  notice->setObjectName(QStringLiteral("lblNotice"));
  auto* text = new QVBoxLayout;
  text->addWidget(product);
  text->addWidget(version);
  text->addWidget(notice);
  auto* links = new QFormLayout;
  // Each link row appears only when its config value is non-empty; with neither value set, the
  // form layout stays empty.
  if (!ProgramConfig().Homepage.empty()) {
    links->addRow(QStringLiteral("Homepage:"),
                  LinkLabel(&dialog, QStringLiteral("Homepage:"), ProgramConfig().Homepage));
  }
  if (!ProgramConfig().SupportEmail.empty()) {
    links->addRow(QStringLiteral("Support:"),
                  LinkLabel(&dialog, QStringLiteral("Support:"), ProgramConfig().SupportEmail));
  }
  text->addLayout(links);
  auto* top = new QHBoxLayout;
  top->addWidget(icon, 0, Qt::AlignTop);
  top->addLayout(text, 1);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, &dialog);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  auto* layout = new QVBoxLayout(&dialog);
  layout->addLayout(top);
  layout->addWidget(buttons);
  dialog.exec();
}

void ShowDatabaseInformation(QWidget* parent, const std::string& text) {
  QDialog dialog(parent);
  dialog.setObjectName(QStringLiteral("TDBInfoDlg"));
  dialog.setWindowTitle(QStringLiteral("Database Information"));
  QPlainTextEdit* memo = ReadOnlyMemo(&dialog, QStringLiteral("memInfo"), text);
  auto* toolbar = new QToolBar(&dialog);
  toolbar->setToolButtonStyle(Qt::ToolButtonTextOnly);
  // The function returns nothing, so "Close" accepting and the window's own close rejecting end
  // the same way.
  QAction* close = toolbar->addAction(QStringLiteral("Close"), &dialog, &QDialog::accept);
  close->setObjectName(QStringLiteral("actClose"));
  // Copies the memo's whole text, not just a selection. The memo is the action's context object.
  QAction* copy = toolbar->addAction(QStringLiteral("Copy"), memo, [memo] {
    QApplication::clipboard()->setText(memo->toPlainText());
  });
  copy->setObjectName(QStringLiteral("actCopy"));
  auto* layout = new QVBoxLayout(&dialog);
  layout->addWidget(toolbar);
  layout->addWidget(memo);
  // About 70 average characters wide by 16 lines of the dialog's font.
  dialog.resize(dialog.fontMetrics().averageCharWidth() * 70, dialog.fontMetrics().height() * 16);
  dialog.exec();
}

void ShowLoadOptions(QWidget* parent, const std::vector<std::string>& field_types) {
  QDialog dialog(parent);
  dialog.setObjectName(QStringLiteral("TLoadOptionDlg"));
  dialog.setWindowTitle(QStringLiteral("Options"));
  auto* types = new QComboBox(&dialog);
  types->setObjectName(QStringLiteral("cbbDefaultFieldType"));
  for (const std::string& type : field_types)
    types->addItem(ToQ(type));
  // If the configured type is not among `field_types`, findText gives -1 and the combo keeps its
  // first item, which "OK" would then store. With an empty list, the stored text is empty.
  const int current = types->findText(ToQ(ProgramConfig().DefaultFieldType));
  if (current >= 0) types->setCurrentIndex(current);
  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("Default Field Type"), types);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  // The save happens before accept, inside Guarded; "Cancel" or closing the window stores nothing.
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, Guarded([&dialog, types] {
                     SaveDefaultFieldType(FromQ(types->currentText()));
                     dialog.accept();
                   }));
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  auto* layout = new QVBoxLayout(&dialog);
  layout->addLayout(form);
  layout->addWidget(buttons);
  dialog.exec();
}

std::string SelectSourceStoreType(QWidget* parent) {
  QDialog dialog(parent);
  dialog.setObjectName(QStringLiteral("TSelectSourceFileTypeDlg"));
  dialog.setWindowTitle(QStringLiteral("Select Convert Type"));
  auto* from = new QGroupBox(QStringLiteral("From"), &dialog);
  from->setObjectName(QStringLiteral("rgFrom"));
  auto* file = new QRadioButton(QStringLiteral("File"), from);
  file->setObjectName(QStringLiteral("rbFile"));
  auto* url = new QRadioButton(QStringLiteral("Url"), from);
  url->setObjectName(QStringLiteral("rbUrl"));
  file->setChecked(true);
  auto* choices = new QVBoxLayout(from);
  choices->addWidget(file);
  choices->addWidget(url);
  auto* ok = new QPushButton(QStringLiteral("OK"), &dialog);
  ok->setObjectName(QStringLiteral("btnOK"));
  ok->setDefault(true);
  QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
  auto* layout = new QVBoxLayout(&dialog);
  layout->addWidget(from);
  layout->addWidget(ok, 0, Qt::AlignRight);
  // Any close other than "OK", such as Escape or the title bar, returns empty.
  if (dialog.exec() != QDialog::Accepted) return {};
  // "File" is checked at the start, so pressing "OK" with no change gives "File".
  return file->isChecked() ? "File" : "Url";
}

void ShowLogViewer(QWidget* parent, const std::string& text) {
  QDialog dialog(parent);
  dialog.setObjectName(QStringLiteral("TLogViewerForm"));
  dialog.setWindowTitle(QStringLiteral("Log"));
  QPlainTextEdit* memo = ReadOnlyMemo(&dialog, QStringLiteral("memLog"), text);
  // Turning wrapping off keeps each log line whole, and the memo scrolls sideways instead.
  memo->setLineWrapMode(QPlainTextEdit::NoWrap);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, &dialog);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  auto* layout = new QVBoxLayout(&dialog);
  layout->addWidget(memo);
  layout->addWidget(buttons);
  // About 100 average characters by 30 lines.
  dialog.resize(dialog.fontMetrics().averageCharWidth() * 100, dialog.fontMetrics().height() * 30);
  dialog.exec();
}

void ShowTextViewer(QWidget* parent, const std::string& text) {
  QDialog dialog(parent);
  dialog.setObjectName(QStringLiteral("TTextViewerForm"));
  dialog.setWindowTitle(QStringLiteral("Text"));
  QPlainTextEdit* memo = ReadOnlyMemo(&dialog, QStringLiteral("memText"), text);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, &dialog);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  auto* layout = new QVBoxLayout(&dialog);
  layout->addWidget(memo);
  layout->addWidget(buttons);
  // About 80 average characters by 24 lines, with the memo's default wrapping left on.
  dialog.resize(dialog.fontMetrics().averageCharWidth() * 80, dialog.fontMetrics().height() * 24);
  dialog.exec();
}

}  // namespace vellutab::ui
