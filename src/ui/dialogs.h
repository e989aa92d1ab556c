#pragma once

// The small modal windows of the main window: about box, database information, options and the
// log viewer.

#include <string>
#include <vector>

class QWidget;

namespace vellutab::ui {

// "About": product, version, notice and the homepage / support links that are configured.
void ShowAboutBox(QWidget* parent);

// "Database Information" with its "Close" and "Copy" buttons.
void ShowDatabaseInformation(QWidget* parent, const std::string& text);

// "Options": the default field type of new tables, chosen from `field_types`; "OK" stores it in
// config.ini.
void ShowLoadOptions(QWidget* parent, const std::vector<std::string>& field_types);

// "Select Convert Type": where a workbook comes from, "File" or "Url"; empty when the dialog was
// closed without "OK".
std::string SelectSourceStoreType(QWidget* parent);

// "Log": the text of the diagnostic log.
void ShowLogViewer(QWidget* parent, const std::string& text);

// "Text": a long value of a result, read-only.
void ShowTextViewer(QWidget* parent, const std::string& text);

}  // namespace vellutab::ui
