/*
 * Implements the workbook area. The package finds the controls on the page. The view reads the
 * workbook through an adaptive reader to list its sheets, guess whether the first row is a header,
 * and fill a preview grid. The controller moves the data file, the sheet and the header flag
 * between the options and the view. Opening a file clears the page, lists the sheets with "All"
 * first, selects the first real sheet, and lets the sheet change guess the header, refresh the
 * preview and notify.
 */
#include "ui/logic/forms/excel_source_area.h"

#include <algorithm>

#include "excel/adaptive_excel_reader.h"
#include "excel/excel_source_options.h"
#include "platform/files.h"
#include "platform/program_config.h"
#include "platform/text.h"
#include "ui/logic/forms/user_messages.h"

namespace vellutab {
namespace {

// The preview shows at most this many data rows below its heading row.
constexpr std::size_t kPreviewRows = 10;
constexpr int kCharWidth = 8;  // pixels per character of the grid's font
// Column widths are capped here. For example, a 30-character value would need 240 pixels and gets
// 200.
constexpr int kWidestColumn = 200;

std::string NotExists(const std::string& file_name) {
  return "Excel File: \"" + file_name + "\" not exists.";
}

}  // namespace

void TExcelSourceUIPackage::Bind(TPageForm& form) {
  TPartUIPackage::Bind(form);
  // A 1 To 1 page must have the file edit and its label. Other pages may lack them, and an edit
  // that is present is disabled.
  if (set_type_ == kSetType1To1) {
    DataFile = &form.Find<TPathComboControl>("edtDataFile");
    DataFileLabel = &form.Find<TLabelControl>("lblDataFile");
  } else {
    DataFile = form.FindOptional<TPathComboControl>("edtDataFile");
    DataFileLabel = form.FindOptional<TLabelControl>("lblDataFile");
    // Because the edit is disabled, CheckView passes the page without checking it.
    if (DataFile != nullptr) DataFile->SetEnabled(false);
  }
  Sheet = &form.Find<TComboControl>("cbbSheet");
  Rows = &form.Find<TLabelControl>("lblRows");
  Header = &form.Find<TCheckControl>("chkHeader");
  Grid = &form.Find<TGridControl>("grdSheet");
}

TExcelSourceView::TExcelSourceView(TExcelSourceUIPackage& package)
    : package_(package), reader_(std::make_unique<TAdaptiveExcelReader>()) {
  // The handlers are set before they are registered, so SwitchEventsOff finds them to park.
  package_.Sheet->OnChange = [this] { SheetChanged(); };
  package_.Header->OnClick = [this] { HeaderClicked(); };
  RegisterEvent(*package_.Sheet, "OnChange");
  RegisterEvent(*package_.Header, "OnClick");
  if (TPathComboControl* edit = package_.DataFile) {
    edit->SetRegKey(std::string(kExcelListKey));
    edit->Filter = "Excel files (*.xls,*.xlsx,*.xlsb,*.xlsm)|*.xls;*.xlsx;*.xlsb;*.xlsm";
    // Only non-blank text opens a file. Clearing the box leaves the page as it was.
    edit->OnEditChange = [this, edit] {
      if (!text::Trim(edit->Text()).empty()) OpenDataFile(edit->Text());
    };
    RegisterEvent(*edit, "OnEditChange");
  }
}

TExcelSourceView::~TExcelSourceView() = default;

std::string TExcelSourceView::DataFileName() const {
  // Without an edit, this is the name last passed to OpenDataFile.
  return package_.DataFile != nullptr ? package_.DataFile->Text() : file_name_;
}

std::string TExcelSourceView::SheetText() const {
  return package_.Sheet->Text();
}

bool TExcelSourceView::Header() const {
  return package_.Header->Checked();
}

void TExcelSourceView::ClearPage() {
  // Events are off, so emptying the sheet box does not run SheetChanged.
  const TEventsOff off(*this);
  package_.Sheet->Clear();
  package_.Header->SetChecked(false);
  package_.Rows->SetCaption("");
  package_.Grid->SetSize(0, 0);
}

void TExcelSourceView::OpenDataFile(const std::string& file_name) {
  ClearPage();
  file_name_ = file_name;
  // The edit is updated with events off, so its OnEditChange does not open the file a second time.
  if (package_.DataFile != nullptr && package_.DataFile->Text() != file_name) {
    const TEventsOff off(*this);
    package_.DataFile->SetText(file_name);
  }
  // A blank name leaves the page cleared. A missing file is reported and also leaves the page
  // cleared.
  if (text::Trim(file_name).empty()) return;
  if (!files::FileExists(file_name)) {
    ShowMessage(NotExists(file_name));
    return;
  }
  {
    const TBusyCursor busy;
    reader_->InitFile(file_name);
    reader_->LoadWorkbook(file_name);
  }
  std::vector<std::string> sheets = reader_->SheetNames();
  if (sheets.empty()) return;
  // "All" takes index 0, so real sheets start at 1. For example, sheets {"Data","Notes"} give
  // items {"All","Data","Notes"}, and "Data" is selected.
  sheets.insert(sheets.begin(), "All");
  {
    const TEventsOff off(*this);
    package_.Sheet->SetItems(std::move(sheets));
    package_.Sheet->SetItemIndex(1);
  }
  // The selection was made with events off, so the sheet change runs here explicitly.
  SheetChanged();
}

void TExcelSourceView::SheetChanged() {
  package_.Rows->SetCaption("");
  package_.Grid->SetSize(0, 0);
  // With no sheet selected, the preview stays empty.
  if (package_.Sheet->ItemIndex() < 0) return;
  bool header = false;
  {
    const TBusyCursor busy;
    // The "All" item at index 0 is passed to the reader as "ALL".
    const std::string sheet = package_.Sheet->ItemIndex() == 0 ? "ALL" : SheetText();
    reader_->SetSheet(sheet);
    reader_->SelectSheetByOption(sheet);
    header = reader_->FirstRowLooksLikeHeader();
  }
  // Setting the check box to the value it already holds causes no click, so the refresh and notice
  // happen here.
  if (package_.Header->Checked() == header) {
    RefreshPreview();
    NotifyChange();
  } else {
    package_.Header->SetChecked(header);  // its click handler refreshes and notifies
  }
}

void TExcelSourceView::HeaderClicked() {
  {
    const TBusyCursor busy;
    RefreshPreview();
  }
  NotifyChange();
}

void TExcelSourceView::RefreshPreview() {
  // With no sheets listed, there is nothing to preview.
  if (package_.Sheet->Items().empty()) return;
  TGridControl& grid = *package_.Grid;
  // The reader is set up again from the current file, sheet and header flag on each refresh, and
  // it is closed at the end of this call.
  reader_->InitFile(DataFileName());
  reader_->SetSheet(package_.Sheet->ItemIndex() == 0 ? "ALL" : SheetText());
  reader_->SetHasHeader(Header());
  reader_->Open();
  const int records = reader_->RecordCount();
  package_.Rows->SetCaption(std::to_string(records) + " Rows");
  // A negative field count is treated as zero columns.
  const auto fields = static_cast<std::size_t>(std::max(reader_->FieldCount(), 0));
  // For example, 250 records give 10 preview rows and 3 records give 3. Row 0 holds the headings
  // and column 0 holds the row numbers.
  const std::size_t rows = std::min<std::size_t>(kPreviewRows, static_cast<std::size_t>(records));
  grid.SetSize(rows + 1, fields + 1);
  std::vector<std::size_t> longest(fields + 1, 0);
  // Each cell written also updates the longest character count of its column, which later sets the
  // column width.
  const auto put = [&](std::size_t row, std::size_t column, std::string value) {
    longest[column] = std::max(longest[column], text::CharCount(value));
    grid.SetCell(row, column, std::move(value));
  };
  for (std::size_t field = 0; field < fields; ++field) {
    // Without a header, the heading row stays blank.
    if (Header()) put(0, field + 1, reader_->FieldName(static_cast<int>(field)));
  }
  for (std::size_t row = 1; row <= rows; ++row) {
    put(row, 0, std::to_string(row));
    for (std::size_t field = 0; field < fields; ++field) {
      put(row, field + 1, reader_->Value(static_cast<int>(field)));
    }
    // The reader advances only between rows, so it never moves past the last row shown.
    if (row < rows) reader_->Next();
  }
  for (std::size_t column = 0; column <= fields; ++column) {
    // The width is 8 pixels per character, capped at 200. For example, 12 characters give 96
    // pixels, and an empty column gets 0.
    grid.SetColWidth(column,
                     std::min(kWidestColumn, kCharWidth * static_cast<int>(longest[column])));
  }
  reader_->Close();
  grid.Changed();
}

void TExcelSourceView::SelectSheet(const std::string& sheet) {
  TComboControl& box = *package_.Sheet;
  int index = box.IndexOf(sheet);
  // A name without "$" also tries the name with "$" appended, so "Data" can match "Data$".
  if (index < 0 && sheet.find('$') == std::string::npos) index = box.IndexOf(sheet + "$");
  // A name with "$" also tries the name with every "$" removed, so "Data$" can match "Data".
  if (index < 0 && sheet.find('$') != std::string::npos) {
    std::string plain = sheet;
    std::erase(plain, '$');
    index = box.IndexOf(plain);
  }
  // A stored "ALL" is the "All" item.
  if (index < 0 && text::SameText(sheet, "ALL") && !box.Items().empty()) index = 0;
  // An unknown sheet is reported, the selection is cleared, and focus goes to the sheet box.
  if (index < 0) {
    ShowMessage("Sheet: \"" + sheet + "\" not exists.");
    box.SetItemIndex(-1);
    box.SetFocus();
    return;
  }
  box.SetItemIndex(index);
}

void TExcelSourceView::SetHeader(bool header) {
  package_.Header->SetChecked(header);
  RefreshPreview();
}

bool TExcelSourceView::CheckView() {
  TPathComboControl* edit = package_.DataFile;
  // With no file edit, or a disabled one as on the N To 1 first-file page, the check passes.
  if (edit == nullptr || !edit->Enabled()) return true;
  if (text::Trim(edit->Text()).empty()) {
    ShowMessage("Please select data file.");
    edit->SetFocus();
    return false;
  }
  if (!files::FileExists(edit->Text())) {
    ShowMessage(NotExists(edit->Text()));
    edit->SetFocus();
    return false;
  }
  return true;
}

void TExcelSourceController::InitUI() {
  // CastTo raises a "Cast Error" when the package is of another class.
  auto& package = CastTo<TExcelSourceUIPackage>(UIPackage(), "TUIPackage", "TExcelSourceUIPackage");
  SetView(std::make_unique<TExcelSourceView>(package));
}

void TExcelSourceController::SetOptions(TDataConvertModel* options) {
  TDataConvertController::SetOptions(options);
  // The base class keeps the general pointer and this class keeps the typed one. Other option
  // types raise a "Cast Error".
  options_ = &CastTo<TExcelSourceOptions>(options, "TDataConvertModel", "TExcelSourceOptions");
}

void TExcelSourceController::SaveOptions() {
  TExcelSourceView& view = ExcelView();
  options_->SetDataFile(view.DataFileName());
  // The "All" item is stored as "ALL", which SelectSheet maps back to index 0.
  options_->SetSheet(view.SheetText() == "All" ? "ALL" : view.SheetText());
  options_->Header = view.Header();
}

void TExcelSourceController::LoadOptions() {
  TExcelSourceView& view = ExcelView();
  // The view's registered events stay off for the whole load.
  const TEventsOff off(view);
  view.OpenDataFile(options_->GetDataFile());
  // When no sheet is stored, the first sheet chosen by OpenDataFile stays selected.
  if (!options_->Sheet.empty()) view.SelectSheet(options_->Sheet);
  // The header click handler is off here, so SetHeader refreshes the preview itself.
  view.SetHeader(options_->Header);
}

void TExcelSourceController::SetDataFileName(const std::string& file_name) {
  ExcelView().OpenDataFile(file_name);
}

}  // namespace vellutab
