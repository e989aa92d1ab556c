/*
 * Holds the settings for a single-file source and its workbook variant, saves and loads them
 * through ini sections, and configures a reader from them. The file part tracks a local path, an
 * optional download address and names derived from the path. Loading a section may download the
 * file in command-line runs. The workbook part adds the sheet and header flag, creates the
 * adaptive reader and passes these fields to it before reading. Sheet values are encoded on save;
 * on load they are decoded and stripped of one unmatched quote.
 */
#include "excel/excel_source_options.h"

#include "excel/adaptive_excel_reader.h"
#include "log/log.h"
#include "model/session_values.h"
#include "periphery/file_downloader.h"
#include "platform/error.h"
#include "platform/ini_file.h"
#include "platform/paths.h"
#include "platform/run_mode.h"
#include "platform/text.h"
#include "valueparse/table_struct.h"

namespace vellutab {

// --- TFileSourceOptions --------------------------------------------------------------------------

void TFileSourceOptions::SaveToFile(TMyIniFile& ini, std::string_view section) {
  TSourceOptions::SaveToFile(ini, section);
  ini.WriteString(section, "SourceFile", SourceFile);
  ini.WriteString(section, "SourceUrl", SourceUrl);
}

void TFileSourceOptions::LoadFromFile(const TMyIniFile& ini, std::string_view section) {
  TSourceOptions::LoadFromFile(ini, section);
  SetDataFile(ini.ReadString(section, "SourceFile", ""));
  // Older session files store the path under "DataFile", which is used only when "SourceFile" is
  // empty.
  if (GetDataFile().empty()) SetDataFile(ini.ReadString(section, "DataFile", ""));
  SourceUrl = ini.ReadString(section, "SourceUrl", "");
  // A command-line run fetches the workbook before its structure is first read, so that a session
  // whose local copy does not exist yet can load.
  BeforePrepare();
}

bool TFileSourceOptions::SameAs(const TDataConvertModel& other) const {
  const auto* o = dynamic_cast<const TFileSourceOptions*>(&other);
  if (o == nullptr || o->ClassName() != ClassName()) return false;
  // Only a one-to-one session compares the file or address. Other set types compare just the base
  // options, so different files still count as the same source.
  if (SetType != "SetType1To1") return TSourceOptions::SameAs(other);
  // When an address is set, the address decides and the local paths are not compared.
  if (!SourceUrl.empty()) return SourceUrl == o->SourceUrl && TSourceOptions::SameAs(other);
  return SourceFile == o->SourceFile && TSourceOptions::SameAs(other);
}

void TFileSourceOptions::BeforePrepare() {
  // The GUI never downloads here, and a source without an address has nothing to fetch.
  if (IsGuiMode() || SourceUrl.empty()) return;
  TLogger& log = GetLogger("cmdline");
  log.Info("Start download");
  log.Info("From " + SourceUrl);
  log.Info("To " + SourceFile);
  // The error text is kept and raised only after "End download" is logged, so the log shows a
  // closed download block either way.
  std::string failure;
  try {
    TMockProgressMonitor monitor;
    TFileDownloader downloader;
    downloader.SetMonitor(&monitor);
    downloader.Download(SourceUrl, SourceFile);
  } catch (const std::exception& error) {
    failure = error.what();
  }
  log.Info("End download");
  if (!failure.empty()) throw Error("Download exception: " + failure);
}

void TFileSourceOptions::ResetColumns() {
  SelectAllColumns();
  TableStruct().SetFieldNames(SelectedColumnNames());
  TableStruct().ReadSourceSampleForFieldTypes(Samples);
}

std::string TFileSourceOptions::SourceName() {
  return SourceUrl.empty() ? SourceFile : SourceUrl;
}

std::string TFileSourceOptions::SourceFileName() {
  return paths::ExtractFileName(GetDataFile());
}

void TFileSourceOptions::SetDataFile(const std::string& path) {
  SourceFile = path;
  FileTitle = paths::ExtractFileName(path);
  const std::string extension = paths::ExtractFileExt(path);
  if (!extension.empty()) {
    // Removes the extension's text from the file name, so "report.xlsx" gives "report".
    if (const auto pos = FileTitle.find(extension); pos != std::string::npos) {
      FileTitle.erase(pos, extension.size());
    }
  }
  // Setting the data file resets the proposed table name to the file title, replacing any earlier
  // sheet-based name.
  ProposedName = FileTitle;
}

void TFileSourceOptions::SetParam(const std::string& name, const std::string& value) {
  if (text::LowerCase(name) == "url") SourceUrl = value;
}

void TFileSourceOptions::GetParam(const std::string& name, std::string& value) {
  const std::string lowered = text::LowerCase(name);
  if (lowered == "url") value = SourceUrl;
  // Names are compared in lower case, so "DataFile" and "DATAFILE" both read the path.
  if (lowered == "datafile") value = SourceFile;
}

std::string TFileSourceOptions::GetDataFile() {
  return SourceFile;
}

// --- TExcelSourceOptions -------------------------------------------------------------------------

std::string UnquoteSheet(const std::string& value) {
  std::string result = DecodeSheet(value);
  const bool begins = result.starts_with('\'');
  const bool ends = result.size() > 1 && result.ends_with('\'');
  // Exactly two quotes mean an empty sheet. A quote at one end only is dropped, while quotes at
  // both ends are kept: "'a" gives "a", "'a'" stays, and a lone "'" gives an empty name.
  if (result == "''") return {};
  if (begins && !ends) return result.substr(1);
  if (ends && !begins) return result.substr(0, result.size() - 1);
  return result;
}

void TExcelSourceOptions::SaveToFile(TMyIniFile& ini, std::string_view section) {
  TFileSourceOptions::SaveToFile(ini, section);
  ini.WriteString(section, "Sheet", EncodeSheet(Sheet));
  ini.WriteFlag(section, "Header", Header);
}

void TExcelSourceOptions::LoadFromFile(const TMyIniFile& ini, std::string_view section) {
  TFileSourceOptions::LoadFromFile(ini, section);
  const std::string sheet = ini.ReadString(section, "Sheet", "");
  SetSheet(sheet);
  SetSheet(UnquoteSheet(sheet));
  Header = ini.ReadBool(section, "Header", false);
}

bool TExcelSourceOptions::SameAs(const TDataConvertModel& other) const {
  const auto* o = dynamic_cast<const TExcelSourceOptions*>(&other);
  return o != nullptr && Sheet == o->Sheet && Header == o->Header &&
         TFileSourceOptions::SameAs(other);
}

std::unique_ptr<TDataReader> TExcelSourceOptions::CreateDataReader() {
  // Every workbook source reads through the adaptive reader, which picks its loading object per
  // workbook.
  return std::make_unique<TAdaptiveExcelReader>();
}

TExcelReader& TExcelSourceOptions::ExcelReader() {
  // The cast relies on CreateDataReader having made the reader, and that reader derives from
  // TExcelReader.
  return static_cast<TExcelReader&>(DataReader());
}

void TExcelSourceOptions::ConfigDataReader() {
  TExcelReader& reader = ExcelReader();
  // The file must be set before HasSheet and UseFirstSheet below, because both load the workbook
  // to look at its sheet list.
  reader.InitFile(GetDataFile());
  // N To N reads each workbook at the sheet of that name when it has one, else at its first.
  if (SetType != "SetTypeNToN" || text::SameText(Sheet, "ALL") || reader.HasSheet(Sheet)) {
    reader.SetSheet(Sheet);
  } else {
    // This replaces the reader's sheet option with the first sheet's name, while this object's
    // Sheet field stays as configured.
    reader.UseFirstSheet();
  }
  reader.SetHasHeader(Header);
  // The proposed name follows the sheet the reader will actually read, which may differ from Sheet
  // in N-to-N sets.
  if (!text::SameText(reader.SheetOption(), "ALL")) ProposedName = reader.SheetOption();
}

std::string TExcelSourceOptions::SourceName() {
  if (!SourceUrl.empty()) return SourceUrl;
  return Sheet.empty() ? SourceFile : SourceFile + " sheet: " + Sheet;
}

void TExcelSourceOptions::SetSheet(const std::string& value) {
  Sheet = value;
  // For "ALL" the proposed name keeps its previous value, such as the file title.
  if (text::SameText(value, "ALL")) return;
  ProposedName = value;
  // Every "$" is removed, so "Orders$" proposes "Orders".
  std::erase(ProposedName, '$');
}

}  // namespace vellutab
