/*
 * Saves and loads conversion sessions. TTaskSession keeps the file name, the backup copy and the
 * recent-files entry. TConvertSession adds six option objects built for its convert type by the
 * factory, and writes or reads them in Options order into one INI section. IsModified loads the
 * saved file into a fresh session and compares it with this one.
 */
#include "model/session.h"

#include "model/session_factory.h"
#include "platform/error.h"
#include "platform/files.h"
#include "platform/ini_file.h"
#include "platform/paths.h"
#include "platform/settings_store.h"

namespace vellutab {

void TTaskSession::SaveToFile(const std::string& file_name) {
  FileName = file_name;
  // The copy is taken before the options are written, replacing any earlier ".bak".
  if (files::FileExists(file_name)) files::CopyFileReplacing(file_name, file_name + ".bak");
  // Skipped while no setting has been applied, since RecentList is then empty.
  if (!RecentList.empty()) SettingsStore::User().AddRecent(RecentList, file_name);
}

void TTaskSession::LoadFromFile(const std::string& file_name) {
  FileName = file_name;
  if (!RecentList.empty()) SettingsStore::User().AddRecent(RecentList, file_name);
}

void TTaskSession::ApplySetting(const TSessionFileSetting& setting) {
  // The key path is fixed; only its last part comes from the setting.
  RecentList = "Software\\Dunmarra\\Vellutab\\" + setting.RegistryKeyName;
  FileFilter = setting.FileFilter;
  DefaultExt = setting.DefaultExt;
  SectionName = setting.SectionName;
}

bool IsModified(TTaskSession& session) {
  // A session that was never saved counts as modified.
  if (session.FileName.empty()) return true;
  // NewEmpty builds a session of the same convert type, so both Options lists line up for SameAs.
  const std::unique_ptr<TTaskSession> saved = session.NewEmpty();
  saved->LoadFromFile(session.FileName);
  return !saved->SameAs(session);
}

TConvertSession::TConvertSession(std::unique_ptr<TConvertTypeOptions> convert_type,
                                 TConvertSessionObjectFactory& factory)
    : ConvertTypeOptions(std::move(convert_type)), factory_(factory) {
  // The sets and the map come first so the map can be wired to them below; the factory throws for
  // an Invalid convert class.
  SourceSetOptions = factory_.NewSourceSetOptions(*ConvertTypeOptions);
  DestSetOptions = factory_.NewDestSetOptions(*ConvertTypeOptions);
  ItemMapOptions = factory_.NewItemMapOptions(*ConvertTypeOptions);
  RowsSelectOptions = NewModel<TConvertRowsSelectOptions>();
  MiscOptions = NewModel<TConvertMiscOptions>();
  // The map only borrows these pointers; the session owns both sets.
  ItemMapOptions->SetSourceSet(SourceSetOptions.get());
  ItemMapOptions->SetDestSet(DestSetOptions.get());
}

std::vector<TDataConvertModel*> TConvertSession::Options() const {
  return {ConvertTypeOptions.get(), SourceSetOptions.get(),  DestSetOptions.get(),
          ItemMapOptions.get(),     RowsSelectOptions.get(), MiscOptions.get()};
}

std::string TConvertSession::Section() const {
  // A session whose setting names "Load" uses the [Load] section; with no setting it uses
  // "Convert".
  return SectionName.empty() ? "Convert" : SectionName;
}

void TConvertSession::SaveToFile(const std::string& file_name) {
  TTaskSession::SaveToFile(file_name);
  SaveOptions(file_name);
}

void TConvertSession::SaveOptions(const std::string& file_name) {
  if (!files::FileExists(file_name)) {
    // The file is created first so TMyIniFile opens an existing file; a non-empty error text is
    // thrown.
    if (const std::string error = files::CreateOrEmptyFile(file_name); !error.empty()) {
      throw Error(error);
    }
  }
  TMyIniFile ini(file_name);
  // All objects share one section, so a key name written by two objects keeps the value written
  // last.
  for (TDataConvertModel* options : Options())
    options->SaveToFile(ini, Section());
}

void TConvertSession::LoadFromFile(const std::string& file_name) {
  TTaskSession::LoadFromFile(file_name);
  // The expanded name is used only for reading; FileName keeps the name as given.
  LoadOptions(TMyIniFile(paths::ExpandFileName(file_name)));
}

void TConvertSession::LoadFromIni(const TMyIniFile& ini) {
  TTaskSession::LoadFromFile(ini.FileName());
  LoadOptions(ini);
}

void TConvertSession::LoadOptions(const TMyIniFile& ini) {
  for (TDataConvertModel* options : Options()) {
    options->LoadFromFile(ini, Section());
    // Each object's Loaded runs right after its own load, before the next object is read.
    options->Loaded();
  }
  if (ConvertTypeOptions->ConvertType.empty()) {
    // A ".xlf" file without a ConvertType key gets "ExcelToTable" from the factory; the kinds are
    // not filled here.
    ConvertTypeOptions->ConvertType =
        factory_.SessionTypeOfExtension(paths::ExtractFileExt(FileName));
  }
}

bool TConvertSession::SameAs(const TTaskSession& other) {
  const auto* o = dynamic_cast<const TConvertSession*>(&other);
  if (o == nullptr) return false;
  const std::vector<TDataConvertModel*> mine = Options();
  const std::vector<TDataConvertModel*> theirs = o->Options();
  // Objects are compared by position, class against class.
  if (mine.size() != theirs.size()) return false;
  for (std::size_t i = 0; i < mine.size(); ++i) {
    if (!mine[i]->SameAs(*theirs[i])) return false;
  }
  return true;
}

bool TConvertSession::IsBlank() {
  if (!FileName.empty()) return false;
  // A session with no destination description is blank whatever its items; otherwise it is blank
  // only when there are no items.
  if (DestSetOptions->DestDescription().empty()) return true;
  return ItemMapOptions->ItemCount() == 0;
}

std::unique_ptr<TTaskSession> TConvertSession::NewEmpty() {
  // Missing kinds are filled from ConvertType first, so the empty session is built for the kinds
  // that the type name implies.
  return factory_.NewSession(ConvertTypeOptions->WithKindsFilled());
}

std::string TConvertSession::Description() {
  return "From : " + SourceSetOptions->SourceDescription() +
         "\r\nTo : " + DestSetOptions->DestDescription();
}

}  // namespace vellutab
