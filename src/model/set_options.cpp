/*
 * Implements the source and destination sides of a session. Each side wraps option objects for its
 * kind, made through the factory, and passes saving, loading, comparing and describing on to them.
 * The single-item sides forward to their one options object. The N-item source keeps a set choice
 * that lists the items, plus one shared SourceOptions that ConfigItem points at each item in turn;
 * on loading, it takes a structure from the first item that can be read. The N-item destination
 * hands everything to folder-container options created by class name.
 */
#include "model/set_options.h"

#include "log/log.h"
#include "model/session_factory.h"
#include "platform/files.h"
#include "platform/ini_file.h"
#include "platform/paths.h"

namespace vellutab {

// --- TSourceSetChoiceOptions ---------------------------------------------------------------------

std::string TSourceSetChoiceOptions::ItemName(const std::string& path) {
  // By default, the name, the full path and the title of an item are the given text, unchanged.
  return path;
}
std::string TSourceSetChoiceOptions::FullPath(const std::string& name) {
  return name;
}
std::string TSourceSetChoiceOptions::ItemTitle(const std::string& path) {
  return path;
}
std::vector<std::string> TSourceSetChoiceOptions::AfterConvertAll(
    const std::vector<std::string>& /*names*/) {
  // No follow-up work by default, so an empty list of problems is returned.
  return {};
}

// --- source sets ---------------------------------------------------------------------------------

TSourceSetOptions::TSourceSetOptions(std::string source_kind, TConvertSessionObjectFactory& factory)
    : SourceKind(std::move(source_kind)), SourceOptions(factory.NewSourceOptions(SourceKind)) {}

std::vector<std::string> TSourceSetOptions::AfterConvertAll(
    const std::vector<std::string>& /*names*/) {
  return {};
}

// Nothing to switch to by default, so SourceOptions stays as it was loaded.
void TSourceSetOptions::ConfigItem(int /*index*/) {}

T1ItemSourceSetOptions::T1ItemSourceSetOptions(std::string source_kind,
                                               TConvertSessionObjectFactory& factory)
    : TSourceSetOptions(std::move(source_kind), factory) {}

void T1ItemSourceSetOptions::SaveToFile(TMyIniFile& ini, std::string_view section) {
  SourceOptions->SaveToFile(ini, section);
}

void T1ItemSourceSetOptions::LoadFromFile(const TMyIniFile& ini, std::string_view section) {
  SourceOptions->LoadFromFile(ini, section);
  // An error from reading the structure is not caught here, unlike the N-item case, so it leaves
  // LoadFromFile.
  SourceOptions->ReadSourceStructure();
}

bool T1ItemSourceSetOptions::SameAs(const TDataConvertModel& other) const {
  // Equal only when SameClass finds other to be of this class and the source options compare
  // equal.
  const auto* o = SameClass(*this, other);
  return o != nullptr && SourceOptions->SameAs(*o->SourceOptions);
}

std::string T1ItemSourceSetOptions::SourceDescription() {
  return SourceOptions->SourceName();
}

namespace {

// To the run's log as well as the diagnostic one.
void Warn(const std::string& text) {
  GetLogger().Log(TLogLevel::Warn, text);
  GetLogger("cmdline").Log(TLogLevel::Warn, text);
}

// Without "MapColumns=" the source keys of the section are not read, so that an old session
// loads every column; say so when the file sets any of them, or the header row loaded as data
// would go unexplained.
void ReportIgnoredKeys(const TMyIniFile& ini, std::string_view section) {
  // Only keys present in the section are listed: a section that sets Sheet and Columns reports
  // "Sheet, Columns".
  std::string ignored;
  for (const std::string_view key : {"Sheet", "Header", "Columns"}) {
    if (!ini.ReadValue(section, key)) continue;
    ignored += (ignored.empty() ? "" : ", ") + std::string(key);
  }
  if (ignored.empty()) return;
  // The file by its full name, whichever way the session was opened.
  Warn(paths::ExpandFileName(ini.FileName()) + " has no \"MapColumns=\" line, so its keys " +
       ignored +
       " are ignored: every workbook is read with the defaults (no header row, every "
       "column).");
}

}  // namespace

TNItemSourceSetOptions::TNItemSourceSetOptions(std::string source_kind, std::string set_type,
                                               TConvertSessionObjectFactory& factory)
    : TSourceSetOptions(std::move(source_kind), factory),
      SetType(std::move(set_type)),
      SetChoice(factory.NewSourceSetChoiceOptions(SourceKind)) {
  // Every item is read through this one SourceOptions, which gets the set type here, once.
  SourceOptions->SetType = SetType;
}

void TNItemSourceSetOptions::SaveToFile(TMyIniFile& ini, std::string_view section) {
  // The set choice is written before the source options, into the same section, matching the order
  // LoadFromFile reads them in.
  SetChoice->SaveToFile(ini, section);
  SourceOptions->SaveToFile(ini, section);
}

void TNItemSourceSetOptions::LoadFromFile(const TMyIniFile& ini, std::string_view section) {
  SetChoice->LoadFromFile(ini, section);
  SetChoice->Loaded();
  const bool has_mapping =
      SetType == "SetTypeNToN" || ini.Text().find("MapColumns=") != std::string::npos;
  if (has_mapping) {
    SourceOptions->LoadFromFile(ini, section);
  } else {
    ReportIgnoredKeys(ini, section);
  }
  // Runs whether or not the source keys were read; without them, the structure is read with the
  // defaults.
  ReadFirstReadableStructure();
}

void TNItemSourceSetOptions::ReadFirstReadableStructure() {
  // The first non-empty item is tried before any numbered one, so a set whose first item opens
  // needs no loop.
  SourceOptions->SetDataFile(SetChoice->FirstFile());
  try {
    SourceOptions->ReadSourceStructure();
    return;
  } catch (const std::exception& first_error) {
    // One damaged workbook must not stop the others: it fails as its own item later on.
    Warn(SetChoice->FirstFile() + " cannot be read (" + first_error.what() +
         "); the structure is taken from the next workbook that can be.");
    // Goes through every item by index, which may include the one just tried; the first that reads
    // ends the search.
    for (int i = 0; i < SetChoice->ItemCount(); ++i) {
      SetChoice->ConfigItem(*SourceOptions, i);
      try {
        SourceOptions->ReadSourceStructure();
        return;
      } catch (const std::exception&) {  // NOLINT(bugprone-empty-catch): the next one may do
      }
    }
    // Rethrows the first item's error, not that of the last item tried, when no item can be read.
    throw;
  }
}

bool TNItemSourceSetOptions::SameAs(const TDataConvertModel& other) const {
  const auto* o = SameClass(*this, other);
  return o != nullptr && SetChoice->SameAs(*o->SetChoice) &&
         SourceOptions->SameAs(*o->SourceOptions);
}

std::vector<std::string> TNItemSourceSetOptions::AfterConvertAll(
    const std::vector<std::string>& succeeded_names) {
  return SetChoice->AfterConvertAll(succeeded_names);
}

void TNItemSourceSetOptions::ConfigItem(int index) {
  SetChoice->ConfigItem(*SourceOptions, index);
  // For N To N without column mapping, the selection is cleared before reading, so none carries
  // over from the item read before.
  if (SetType == "SetTypeNToN" && !SourceOptions->MapColumns) SourceOptions->ClearSelection();
  SourceOptions->ReadSourceStructure();
}

int TNItemSourceSetOptions::ItemCount() {
  return SetChoice->ItemCount();
}

std::string TNItemSourceSetOptions::SourceDescription() {
  return SetChoice->ChoiceDescription();
}

// --- destination sets ----------------------------------------------------------------------------

void TDestSetOptions::ConfigItem(int /*index*/) {}

T1ItemDestSetOptions::T1ItemDestSetOptions(std::string dest_kind,
                                           TConvertSessionObjectFactory& factory) {
  // Set in the body because the base constructor takes no kind.
  DestKind = std::move(dest_kind);
  DestOptions = factory.NewDestOptions(DestKind);
}

void T1ItemDestSetOptions::SaveToFile(TMyIniFile& ini, std::string_view section) {
  DestOptions->SaveToFile(ini, section);
}

void T1ItemDestSetOptions::LoadFromFile(const TMyIniFile& ini, std::string_view section) {
  DestOptions->LoadFromFile(ini, section);
  DestOptions->Loaded();
}

bool T1ItemDestSetOptions::SameAs(const TDataConvertModel& other) const {
  const auto* o = SameClass(*this, other);
  return o != nullptr && DestOptions->SameAs(*o->DestOptions);
}

std::string T1ItemDestSetOptions::DestDescription() {
  return DestOptions->DestDescription();
}

TNItemDestSetOptions::TNItemDestSetOptions(std::string dest_kind)
    : FolderContain(CreateObjectAs<TDataConvertModel>("FolderContainOptions", "TDataConvertModel",
                                                      "TFolderContainOptions")) {
  DestKind = std::move(dest_kind);
}

void TNItemDestSetOptions::SaveToFile(TMyIniFile& ini, std::string_view section) {
  // Only the folder-container options are saved; this class never sets DestOptions.
  FolderContain->SaveToFile(ini, section);
}

void TNItemDestSetOptions::LoadFromFile(const TMyIniFile& ini, std::string_view section) {
  FolderContain->LoadFromFile(ini, section);
}

bool TNItemDestSetOptions::SameAs(const TDataConvertModel& other) const {
  const auto* o = SameClass(*this, other);
  return o != nullptr && FolderContain->SameAs(*o->FolderContain);
}

std::string TNItemDestSetOptions::DestDescription() {
  return FolderContain->Description();
}

}  // namespace vellutab
