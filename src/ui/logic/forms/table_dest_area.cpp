/*
 * Builds the target area from a schema part and a table part that share one database dictionary.
 * The schema part fills its box from the dictionary. When the schema changes, the area tells the
 * table part to reload that schema's tables, keeping the selected table if the new list has it.
 * The table part tracks its current schema in schema_ and lists tables, load types and update
 * keys. It shows the key only for loads that need one and checks input before saving. On a source
 * change the area tries to select the table name a file source proposes, and it shows a table's
 * rows through the ShowStatement callback.
 */
#include "ui/logic/forms/table_dest_area.h"

#include <algorithm>

#include "database/destination/table_dest_options.h"
#include "database/dictionary.h"
#include "excel/excel_source_options.h"
#include "platform/text.h"
#include "ui/logic/forms/user_messages.h"

namespace vellutab {
namespace {

// The first entry, Append, is the default InitUI selects; only the last two need an update key.
const std::vector<std::string> kLoadTypes = {"Append", "Replace", "Update", "Upsert"};

bool NeedsKey(const std::string& load_type) {
  return load_type == "Update" || load_type == "Upsert";
}

}  // namespace

void TDestSchemaUIPackage::Bind(TPageForm& form) {
  TPartUIPackage::Bind(form);
  SchemaLabel = &form.Find<TLabelControl>("lblDestSchema");
  Schema = &form.Find<TComboControl>("cbbDestSchema");
  // FindOptional leaves TableList null when the page has no such grid, so code using it must check
  // for null.
  TableList = form.FindOptional<TGridControl>("grdTableList");
}

void TDestTableUIPackage::Bind(TPageForm& form) {
  TPartUIPackage::Bind(form);
  Table = &form.Find<TComboControl>("cbbDestTable");
  NewTable = &form.Find<TButtonControl>("btnNewTable");
  RefreshTables = &form.Find<TButtonControl>("btnRefreshTables");
  LoadType = &form.Find<TComboControl>("cbbLoadType");
  UpdateKeyLabel = &form.Find<TLabelControl>("lblUpdateKey");
  UpdateKey = &form.Find<TComboControl>("cbbUpdateKey");
}

void TTableDestUIPackage::Bind(TPageForm& form) {
  TPartUIPackage::Bind(form);
  SchemaPart.Bind(form);
  TablePart.Bind(form);
}

// --- schema -------------------------------------------------------------------------------------

void TDestSchemaController::InitUI() {
  auto& package = CastTo<TDestSchemaUIPackage>(UIPackage(), "TUIPackage", "TDestSchemaUIPackage");
  auto view = std::make_unique<TDataConvertView>();
  const std::vector<std::string> schemas = dictionary_.GetSchemas();
  // With no schemas both schema controls are hidden, and the box still receives the empty list.
  const bool has_schemas = !schemas.empty();
  package.SchemaLabel->SetVisible(has_schemas);
  package.Schema->SetVisible(has_schemas);
  package.Schema->SetItems(schemas);
  package.Schema->SetItemIndex(package.Schema->IndexOf(dictionary_.GetDefaultSchema()));
  // The raw pointer stays valid after the unique_ptr is moved into SetView, because moving the
  // unique_ptr does not move the view object. The handler turns combo changes into the view's
  // change notification.
  TDataConvertView* raw = view.get();
  package.Schema->OnChange = [raw] { raw->NotifyChange(); };
  view->RegisterEvent(*package.Schema, "OnChange");
  SetView(std::move(view));
}

void TDestSchemaController::SetOptions(TDataConvertModel* options) {
  TDataConvertController::SetOptions(options);
  options_ = &CastTo<TDestSchemaOptions>(options, "TDataConvertModel", "TDestSchemaOptions");
}

void TDestSchemaController::SaveOptions() {
  // The box's text is saved as shown, not its item index.
  options_->Schema = static_cast<TDestSchemaUIPackage&>(*UIPackage()).Schema->Text();
}

void TDestSchemaController::LoadOptions() {
  auto& package = static_cast<TDestSchemaUIPackage&>(*UIPackage());
  // Events are off, so loading a schema does not fire OnChange and start a table reload through
  // TTableDestController.
  const TEventsOff off(*View());
  package.Schema->SetItemIndex(package.Schema->IndexOf(options_->Schema));
}

// --- table --------------------------------------------------------------------------------------

TDestTableUIPackage& TDestTableController::Package() const {
  return static_cast<TDestTableUIPackage&>(*UIPackage());
}

void TDestTableController::InitUI() {
  auto& package = CastTo<TDestTableUIPackage>(UIPackage(), "TUIPackage", "TDestTableUIPackage");
  // The view must exist before FillTables, which switches the view's events off.
  SetView(std::make_unique<TDataConvertView>());
  TDataConvertView* view = View();
  // schema_ starts at the dictionary's default schema, the same default the schema part selects in
  // its own InitUI.
  schema_ = dictionary_.GetDefaultSchema();
  FillTables();
  package.LoadType->SetItems(kLoadTypes);
  package.LoadType->SetItemIndex(0);
  package.UpdateKey->SetEditable(true);
  // Item 0, Append, needs no key, so this starts with the key controls hidden.
  ShowLoadType();
  // New tables are made by the create-table dialog, which this program does not have yet.
  package.NewTable->SetEnabled(false);
  package.Table->OnChange = [this, view] {
    // SelectTable runs with events off, so the change is announced explicitly afterwards.
    SelectTable(Package().Table->Text());
    view->NotifyChange();
  };
  package.LoadType->OnChange = [this, view] {
    ShowLoadType();
    view->NotifyChange();
  };
  package.UpdateKey->OnChange = [view] { view->NotifyChange(); };
  package.RefreshTables->OnClick = [this] {
    // The selection is read before FillTables replaces the list. It is restored only if the
    // refreshed list still has that table.
    const std::string selected = Package().Table->Text();
    FillTables();
    SelectTable(selected);
  };
  view->RegisterEvent(*package.Table, "OnChange");
  view->RegisterEvent(*package.LoadType, "OnChange");
  view->RegisterEvent(*package.UpdateKey, "OnChange");
  view->RegisterEvent(*package.NewTable, "OnClick");
  view->RegisterEvent(*package.RefreshTables, "OnClick");
}

void TDestTableController::FillTables() {
  const TEventsOff off(*View());
  // Events are off, so replacing the items does not fire the Table box's OnChange handler.
  Package().Table->SetItems(dictionary_.GetTables(schema_));
}

void TDestTableController::ShowLoadType() {
  const bool key = NeedsKey(Package().LoadType->Text());
  Package().UpdateKeyLabel->SetVisible(key);
  Package().UpdateKey->SetVisible(key);
}

// For example, with ORDERS selected and a switch to a schema without ORDERS, SelectTable finds no
// match and leaves the box unselected with no update keys.
void TDestTableController::SchemaChanged(const std::string& schema) {
  const std::string selected = Package().Table->Text();
  schema_ = schema;
  FillTables();
  SelectTable(selected);
}

void TDestTableController::SelectTable(const std::string& table) {
  TDestTableUIPackage& package = Package();
  const TEventsOff off(*View());
  package.Table->SetItemIndex(package.Table->IndexOf(table));
  package.UpdateKey->Clear();
  // When the box does not list the table, the key list stays cleared.
  if (package.Table->ItemIndex() < 0) return;
  // Unique-key columns come first, and other fields are appended once each, so a column in both
  // lists appears only at its key position. For example, keys {ID} and fields {ID, NAME} give ID,
  // NAME.
  std::vector<std::string> keys = dictionary_.GetUniqueKeyColumns(schema_, table);
  for (const std::string& field : dictionary_.GetFieldNames(schema_, table)) {
    if (std::find(keys.begin(), keys.end(), field) == keys.end()) keys.push_back(field);
  }
  package.UpdateKey->SetItems(std::move(keys));
}

bool TDestTableController::SelectProposedTable(const std::string& proposed) {
  SelectTable(proposed);
  // This is true only when the box now selects the proposed name; otherwise SelectTable has
  // cleared the selection.
  return Package().Table->ItemIndex() >= 0;
}

void TDestTableController::SetOptions(TDataConvertModel* options) {
  TDataConvertController::SetOptions(options);
  options_ = &CastTo<TDestTableOptions>(options, "TDataConvertModel", "TDestTableOptions");
}

void TDestTableController::SaveOptions() {
  TDestTableUIPackage& package = Package();
  // The saved schema is the one the table list was filled from, not text read from the schema box.
  options_->Schema = schema_;
  options_->DestTable = package.Table->Text();
  options_->LoadType = package.LoadType->Text();
  options_->UpdateKey = package.UpdateKey->Text();
}

void TDestTableController::LoadOptions() {
  TDestTableUIPackage& package = Package();
  const TEventsOff off(*View());
  // Tables are refilled only when the saved schema differs from the current one.
  if (options_->Schema != schema_) {
    schema_ = options_->Schema;
    FillTables();
  }
  // Tables must be filled before the saved table is selected, and the table before the key,
  // because SelectTable rebuilds the key list.
  SelectTable(options_->DestTable);
  package.LoadType->SetItemIndex(package.LoadType->IndexOf(options_->LoadType));
  ShowLoadType();
  // The saved key is looked up in the list that SelectTable just built.
  const int key = package.UpdateKey->IndexOf(options_->UpdateKey);
  package.UpdateKey->SetItemIndex(key);
}

bool TDestTableController::CheckInput() {
  TDestTableUIPackage& package = Package();
  const auto fail = [](TComboControl& box, const std::string& message) {
    ShowMessage(message);
    box.SetFocus();
    return false;
  };
  // Table and key texts are trimmed, so blanks count as empty. The first failing check shows its
  // message, focuses its box and ends the check.
  if (text::Trim(package.Table->Text()).empty()) return fail(*package.Table, "select table name");
  if (package.LoadType->Text().empty()) return fail(*package.LoadType, "select load type");
  // A key is required only for Update and Upsert.
  if (NeedsKey(package.LoadType->Text()) && text::Trim(package.UpdateKey->Text()).empty()) {
    return fail(*package.UpdateKey, "select update key");
  }
  return true;
}

// --- the area -----------------------------------------------------------------------------------

TTableDestController::TTableDestController(TDBDictionary& dictionary)
    : dictionary_(dictionary), schema_(dictionary), table_(dictionary) {
  AddSubController(schema_);
  AddSubController(table_);
  // A schema change first makes the table part reload its tables, then the area notifies its own
  // listeners.
  schema_.OnChange = [this](TDataConvertController&) {
    auto& package = static_cast<TTableDestUIPackage&>(*UIPackage());
    table_.SchemaChanged(package.SchemaPart.Schema->Text());
    NotifyChange();
  };
  table_.OnChange = [this](TDataConvertController&) { NotifyChange(); };
}

void TTableDestController::InitUIForSubControllers() {
  auto& package = CastTo<TTableDestUIPackage>(UIPackage(), "TUIPackage", "TTableDestUIPackage");
  schema_.SetUIPackage(&package.SchemaPart);
  table_.SetUIPackage(&package.TablePart);
}

void TTableDestController::SetOptions(TDataConvertModel* options) {
  TDataConvertController::SetOptions(options);
  options_ = &CastTo<TTableDestOptions>(options, "TDataConvertModel", "TTableDestOptions");
  schema_.SetOptions(&options_->SchemaOptions);
  table_.SetOptions(&options_->TableOptions);
}

void TTableDestController::SourceChanged() {
  // Only file sources carry a proposed name. Other source kinds, or no source at all (dynamic_cast
  // of null gives null), leave the target unchanged.
  auto* file_source = dynamic_cast<TFileSourceOptions*>(SourceOptions());
  if (file_source == nullptr) return;
  // The area notifies only when the proposed table was found and selected.
  if (table_.SelectProposedTable(file_source->ProposedName)) NotifyChange();
}

void TTableDestController::ShowTargetData() {
  // Without a ShowStatement callback nothing is shown.
  if (!ShowStatement) return;
  // This uses the schema and table last saved into the options, not the boxes' current text.
  ShowStatement(
      dictionary_.SelectAllSql(options_->TableOptions.Schema, options_->TableOptions.DestTable));
}

}  // namespace vellutab
