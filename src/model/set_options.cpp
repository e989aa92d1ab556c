#include "model/set_options.h"

#include "model/session_factory.h"
#include "platform/files.h"
#include "platform/ini_file.h"

namespace vellutab {

// --- TSourceSetChoiceOptions ---------------------------------------------------------------------

std::string TSourceSetChoiceOptions::ItemName(const std::string& path) {
  return path;
}
std::string TSourceSetChoiceOptions::FullPath(const std::string& name) {
  return name;
}
std::string TSourceSetChoiceOptions::ItemTitle(const std::string& path) {
  return path;
}
void TSourceSetChoiceOptions::AfterConvertAll(const std::vector<std::string>& /*names*/) {}

// --- source sets ---------------------------------------------------------------------------------

TSourceSetOptions::TSourceSetOptions(std::string source_kind)
    : SourceKind(std::move(source_kind)),
      SourceOptions(SessionFactory().NewSourceOptions(SourceKind)) {}

void TSourceSetOptions::AfterConvertAll(const std::vector<std::string>& /*names*/) {}

void TSourceSetOptions::ConfigItem(int /*index*/) {}

T1ItemSourceSetOptions::T1ItemSourceSetOptions(std::string source_kind)
    : TSourceSetOptions(std::move(source_kind)) {}

void T1ItemSourceSetOptions::SaveToFile(TMyIniFile& ini, std::string_view section) {
  SourceOptions->SaveToFile(ini, section);
}

void T1ItemSourceSetOptions::LoadFromFile(const TMyIniFile& ini, std::string_view section) {
  SourceOptions->LoadFromFile(ini, section);
  SourceOptions->ReadSourceStructure();
}

bool T1ItemSourceSetOptions::SameAs(const TDataConvertModel& other) const {
  const auto* o = SameClass(*this, other);
  return o != nullptr && SourceOptions->SameAs(*o->SourceOptions);
}

std::string T1ItemSourceSetOptions::SourceDescription() {
  return SourceOptions->SourceName();
}

TNItemSourceSetOptions::TNItemSourceSetOptions(std::string source_kind, std::string set_type)
    : TSourceSetOptions(std::move(source_kind)),
      SetType(std::move(set_type)),
      SetChoice(SessionFactory().NewSourceSetChoiceOptions(SourceKind)) {
  SourceOptions->SetType = SetType;
}

void TNItemSourceSetOptions::SaveToFile(TMyIniFile& ini, std::string_view section) {
  SetChoice->SaveToFile(ini, section);
  SourceOptions->SaveToFile(ini, section);
}

void TNItemSourceSetOptions::LoadFromFile(const TMyIniFile& ini, std::string_view section) {
  SetChoice->LoadFromFile(ini, section);
  SetChoice->Loaded();
  const bool has_mapping =
      SetType == "SetTypeNToN" ||
      files::ReadWholeFile(ini.FileName()).find("MapColumns=") != std::string::npos;
  if (has_mapping) SourceOptions->LoadFromFile(ini, section);
  SourceOptions->SetDataFile(SetChoice->FirstFile());
  SourceOptions->ReadSourceStructure();
}

bool TNItemSourceSetOptions::SameAs(const TDataConvertModel& other) const {
  const auto* o = SameClass(*this, other);
  return o != nullptr && SetChoice->SameAs(*o->SetChoice) &&
         SourceOptions->SameAs(*o->SourceOptions);
}

void TNItemSourceSetOptions::AfterConvertAll(const std::vector<std::string>& succeeded_names) {
  SetChoice->AfterConvertAll(succeeded_names);
}

void TNItemSourceSetOptions::ConfigItem(int index) {
  SetChoice->ConfigItem(*SourceOptions, index);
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

T1ItemDestSetOptions::T1ItemDestSetOptions(std::string dest_kind) {
  DestKind = std::move(dest_kind);
  DestOptions = SessionFactory().NewDestOptions(DestKind);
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
