#pragma once

// The first page of a 1 To 1 wizard whose workbook comes from a web address: the address, the
// local file it is saved to, and the download with its progress.

#include <string>

#include "engine/progress_monitor.h"
#include "periphery/file_downloader.h"
#include "ui/logic/forms/page_form.h"

namespace vellutab {

// The local file an address proposes: the application-data folder, the address's last part (cut
// before "?", "a" when nothing is left, without its extension), "." and "xls" for the source type
// "Excel" (the type's name in lower case otherwise); a workbook package (.xlsx, .xlsm, .xlsb)
// keeps its own extension.
std::string ProposedLocalFile(const std::string& url, const std::string& source_type);

class TUrlPage : private TProgressControls {
 public:
  // The page's controls are on `form` ("TOpenUrlDlg").
  TUrlPage(TPageForm& form, std::string source_type);

  std::string GetUrl() const;
  void SetUrl(const std::string& url);
  std::string GetFileName() const;
  void SetFileName(const std::string& file_name);

  // "Save File": checks, then downloads while "Stop" is enabled. A failed download raises its
  // error after the buttons are back.
  void SaveFileClick();
  void StopClick() { downloader_.Stop(); }
  // "Next": the local file exists and its download came through (downloading again when the bar
  // is not full; a failure of that download is shown, and the page stays).
  bool CheckAndDownload();

 private:
  bool Check();
  int BarMax() const override;
  void SetBarMax(int max) override;
  void SetBarPosition(int position) override;
  std::string StatusText() const override;
  void SetStatusText(const std::string& text) override;
  void SetPercentText(const std::string& text) override;
  void SetMessageText(const std::string& text) override;

  TPageForm& form_;
  std::string source_type_;
  TGUIProgressMonitor monitor_;
  TFileDownloader downloader_;
};

}  // namespace vellutab
