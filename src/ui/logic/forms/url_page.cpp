/*
 * Drives a download page. Typing an address fills in a proposed local file name. Save File
 * downloads into that file while a progress monitor updates the page through the TProgressControls
 * overrides, and Stop asks the downloader to stop. CheckAndDownload decides whether the wizard may
 * move on: both fields must be filled, the file must exist and the progress bar must be full, with
 * one more download tried when it is not. The page looks up each control on the form by name every
 * time it is used.
 */
#include "ui/logic/forms/url_page.h"

#include <exception>

#include "platform/files.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "ui/logic/forms/user_messages.h"

namespace vellutab {

std::string ProposedLocalFile(const std::string& url, const std::string& source_type) {
  std::string name = url.substr(url.rfind('/') == std::string::npos ? 0 : url.rfind('/') + 1);
  name = name.substr(0, name.find('?'));
  if (name.empty()) name = "a";
  const std::string extension = text::LowerCase(paths::ExtractFileExt(name));
  // The size check stops a name that is only an extension, such as .xlsx, from being emptied.
  if (!extension.empty() && extension.size() < name.size()) {
    name.erase(name.size() - extension.size());
  }
  std::string type_extension =
      source_type == "Excel" ? std::string("xls") : text::LowerCase(source_type);
  // A workbook keeps its own kind: the readers tell .xls from the packages by the name, so a
  // package saved as ".xls" could not be read.
  if (source_type == "Excel" &&
      (extension == ".xlsx" || extension == ".xlsm" || extension == ".xlsb")) {
    // For example, Book.XLSX with type Excel becomes Book with the kept extension, so Book.xlsx;
    // report.csv with type CSV becomes report.csv.
    type_extension = extension.substr(1);
  }
  // The folder path is joined directly to the name, with no separator added here.
  return paths::AppDataDir("Vellutab") + name + "." + type_extension;
}

TUrlPage::TUrlPage(TPageForm& form, std::string source_type)
    : form_(form), source_type_(std::move(source_type)) {
  // The monitor reports through this page's progress overrides.
  monitor_.AttachControls(this);
  monitor_.UnitText = "bytes";
  downloader_.SetMonitor(&monitor_);
  auto& url = form_.Find<TEditControl>("edtUrl");
  // Each edit to the address replaces the save-to name, including a name typed by hand.
  url.OnChange = [this, &url] { SetFileName(ProposedLocalFile(url.Text(), source_type_)); };
  form_.Find<TButtonControl>("btnSaveFile").OnClick = [this] { SaveFileClick(); };
  auto& stop = form_.Find<TButtonControl>("btnStop");
  stop.OnClick = [this] { StopClick(); };
  // Stop stays disabled until a download starts.
  stop.SetEnabled(false);
}

std::string TUrlPage::GetUrl() const {
  return form_.Find<TEditControl>("edtUrl").Text();
}

void TUrlPage::SetUrl(const std::string& url) {
  form_.Find<TEditControl>("edtUrl").SetText(url);
}

std::string TUrlPage::GetFileName() const {
  return form_.Find<TEditControl>("edtSaveToFileName").Text();
}

void TUrlPage::SetFileName(const std::string& file_name) {
  form_.Find<TEditControl>("edtSaveToFileName").SetText(file_name);
}

bool TUrlPage::Check() {
  if (text::Trim(GetUrl()).empty()) {
    ShowMessage("Please enter URL.");
    form_.Find<TEditControl>("edtUrl").SetFocus();
    return false;
  }
  if (text::Trim(GetFileName()).empty()) {
    ShowMessage("Please enter \"Save To\" filename.");
    form_.Find<TEditControl>("edtSaveToFileName").SetFocus();
    return false;
  }
  return true;
}

void TUrlPage::SaveFileClick() {
  if (!Check()) return;
  auto& save = form_.Find<TButtonControl>("btnSaveFile");
  auto& stop = form_.Find<TButtonControl>("btnStop");
  save.SetEnabled(false);
  stop.SetEnabled(true);
  // Restore's destructor re-enables Save and disables Stop on every exit after this point,
  // including when Download throws.
  struct Restore {
    TButtonControl& save;
    TButtonControl& stop;
    ~Restore() {
      save.SetEnabled(true);
      stop.SetEnabled(false);
    }
  } restore{save, stop};
  const TBusyCursor busy;
  monitor_.Reset();
  // Each click gets a fresh downloader, and the monitor is set again on the new object.
  downloader_ = TFileDownloader();
  downloader_.SetMonitor(&monitor_);
  downloader_.Download(GetUrl(), GetFileName());
}

bool TUrlPage::CheckAndDownload() {
  if (!Check()) return false;
  // The file is checked before any download, so Next needs a file that an earlier save already
  // wrote.
  if (!files::FileExists(GetFileName())) {
    ShowMessage("File " + GetFileName() + " not exists.");
    return false;
  }
  auto& bar = form_.Find<TProgressControl>("pbDownload");
  // A full bar counts as a finished download. Otherwise one more download is tried, and its error
  // is shown rather than raised.
  if (!bar.Full()) {
    try {
      SaveFileClick();
    } catch (const std::exception& error) {
      ShowMessage(error.what());
    }
  }
  // The bar is checked again after the retry.
  if (bar.Full()) return true;
  ShowMessage("Download not complete, please try again.");
  return false;
}

int TUrlPage::BarMax() const {
  return form_.Find<TProgressControl>("pbDownload").Max();
}

void TUrlPage::SetBarMax(int max) {
  form_.Find<TProgressControl>("pbDownload").SetMax(max);
}

void TUrlPage::SetBarPosition(int position) {
  form_.Find<TProgressControl>("pbDownload").SetPosition(position);
}

std::string TUrlPage::StatusText() const {
  return form_.Find<TLabelControl>("lblNotice").Caption();
}

void TUrlPage::SetStatusText(const std::string& text) {
  form_.Find<TLabelControl>("lblNotice").SetCaption(text);
}

void TUrlPage::SetPercentText(const std::string& text) {
  form_.Find<TLabelControl>("lblPercent").SetCaption(text);
}

void TUrlPage::SetMessageText(const std::string& text) {
  form_.Find<TLabelControl>("lblMessage").SetCaption(text);
}

}  // namespace vellutab
