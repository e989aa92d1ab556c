/*
 * Wires each source or target area controller to its parts. The constructor registers the parts
 * and forwards their change events upward. InitUIForSubControllers hands each part its slice of
 * the area's UI package, and SetOptions hands each part its slice of the options. The N To 1
 * source also reacts to a folder change by listing the folder's workbooks and pointing the
 * workbook part at the first one. The target side passes the source's options down to its table
 * part, which reads a proposed table name from them.
 */
#include "ui/logic/forms/set_controllers.h"

#include "model/set_options.h"

namespace vellutab {

void TSourceSetController::SetOptions(TDataConvertModel* options) {
  TDataConvertController::SetOptions(options);
  // This must run before a subclass reads SourceSetOptions(), which dereferences this pointer
  // without a check.
  options_ = &CastTo<TSourceSetOptions>(options, "TDataConvertModel", "TSourceSetOptions");
}

// --- 1 To 1 -------------------------------------------------------------------------------------

T1ItemSourceSetController::T1ItemSourceSetController(std::string type_name)
    : TSourceSetController(std::move(type_name)) {
  AddSubController(excel_);
  excel_.OnChange = [this](TDataConvertController&) { NotifyChange(); };
}

void T1ItemSourceSetController::InitUIForSubControllers() {
  excel_.SetUIPackage(
      &CastTo<TExcelSourceUIPackage>(UIPackage(), "TUIPackage", "TExcelSourceUIPackage"));
}

void T1ItemSourceSetController::SetOptions(TDataConvertModel* options) {
  TSourceSetController::SetOptions(options);
  // This relies on the base call above having set the pointer that SourceSetOptions()
  // dereferences.
  excel_.SetOptions(SourceSetOptions().SourceOptions.get());
}

void T1ItemSourceSetController::SetDataFileName(const std::string& file_name) {
  excel_.SetDataFileName(file_name);
}

// --- N To 1 -------------------------------------------------------------------------------------

TNItemSourceSetController::TNItemSourceSetController(std::string type_name)
    : TSourceSetController(std::move(type_name)) {
  AddSubController(folder_);
  AddSubController(excel_);
  // A "Preview" that found workbooks shows the first one.
  folder_.OnChange = [this](TDataConvertController&) {
    // TakeFirstFile runs before NotifyChange, so listeners already see the source pointing at the
    // first workbook.
    TakeFirstFile();
    NotifyChange();
  };
  excel_.OnChange = [this](TDataConvertController&) { NotifyChange(); };
}

void TNItemSourceSetController::InitUIForSubControllers() {
  auto& package =
      CastTo<TNItemSourceSetUIPackage>(UIPackage(), "TUIPackage", "TNItemSourceSetUIPackage");
  folder_.SetUIPackage(&package.FolderPart);
  excel_.SetUIPackage(&package.ExcelPart);
}

void TNItemSourceSetController::SetOptions(TDataConvertModel* options) {
  TSourceSetController::SetOptions(options);
  // The options are kept as the N To 1 type beside the base pointer, because TakeFirstFile needs
  // SetChoice, ItemCount and ConfigItem.
  options_ =
      &CastTo<TNItemSourceSetOptions>(options, "TDataConvertModel", "TNItemSourceSetOptions");
  folder_.SetOptions(options_->SetChoice.get());
  excel_.SetOptions(options_->SourceOptions.get());
}

void TNItemSourceSetController::SetDataFileName(const std::string& file_name) {
  excel_.SetDataFileName(file_name);
}

void TNItemSourceSetController::TakeFirstFile() {
  options_->SetChoice->Loaded();  // lists the folder's workbooks as the page now names them
  // An empty folder leaves both the options and the workbook page as they were.
  if (options_->ItemCount() == 0) return;
  // With at least one item, item 0 is configured in the options before the workbook part is given
  // FirstFile().
  options_->ConfigItem(0);
  excel_.SetDataFileName(options_->SetChoice->FirstFile());
}

// --- target -------------------------------------------------------------------------------------

T1ItemDestSetController::T1ItemDestSetController(TDBDictionary& dictionary) : table_(dictionary) {
  AddSubController(table_);
  table_.OnChange = [this](TDataConvertController&) { NotifyChange(); };
}

void T1ItemDestSetController::InitUIForSubControllers() {
  table_.SetUIPackage(
      &CastTo<TTableDestUIPackage>(UIPackage(), "TUIPackage", "TTableDestUIPackage"));
}

void T1ItemDestSetController::SetOptions(TDataConvertModel* options) {
  TDataConvertController::SetOptions(options);
  auto& dest_set = CastTo<TDestSetOptions>(options, "TDataConvertModel", "TDestSetOptions");
  table_.SetOptions(dest_set.DestOptions.get());
}

void T1ItemDestSetController::SetSourceSetOptions(TSourceSetOptions* source_set) {
  // source_set must not be null, since it is dereferenced at once. The table part gets only the
  // inner source options, from which TTableDestController::SourceChanged reads a proposed name.
  source_set_ = source_set;
  table_.SetSourceOptions(source_set->SourceOptions.get());
}

void T1ItemDestSetController::SourceChanged() {
  table_.SourceChanged();
}

void T1ItemDestSetController::ShowTarget() {
  table_.ShowTargetData();
}

}  // namespace vellutab
