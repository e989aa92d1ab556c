/*
 * Opens the create-table dialog in two ways. TDestTableCreator proposes a table from a source's
 * name and type-mapped columns, and keeps the name entered. TNewTableCreator opens the dialog
 * empty. Both go through TCreateTableCommand, which gives the dialog its dictionary, name and
 * columns before running it. Both use a table creator for the factory's database type, whose
 * statements run through the factory's executor.
 */
#include "ui/table_create_commands.h"

#include "database/factory/db_factories.h"
#include "database/tables/table_creator.h"
#include "ui/create_table_dlg.h"

namespace vellutab::ui {

std::unique_ptr<TTableCreator> NewTableCreator(TUniDBObjectFactory& factory) {
  // Looked up by the factory's database type under the role "TableCreator".
  auto creator = CreateByRole<TTableCreator>(factory.GetDBType(), "TableCreator", "TTableCreator");
  creator->SetExecutor(&factory.SqlExecutor());
  return creator;
}

TCreateTableCommand::TCreateTableCommand(TTableCreator& creator, TDBDictionary& dictionary,
                                         QWidget* parent)
    : creator_(creator),
      dictionary_(dictionary),
      dialog_(std::make_unique<TCreateTableDlg>(parent)) {
  dialog_->SetCreator(&creator_);
}

TCreateTableCommand::~TCreateTableCommand() = default;

void TCreateTableCommand::SetFieldList(std::vector<std::pair<std::string, std::string>> fields) {
  fields_ = std::move(fields);
}

bool TCreateTableCommand::ShowForSource() {
  dialog_->SetDictionary(dictionary_);
  dialog_->SetTableName(proposed_name_);
  dialog_->SetFieldList(fields_);
  // Filled after the name and field list were given, since it builds from that list.
  dialog_->FillFromFieldList();
  dialog_->exec();
  return dialog_->Result();
}

std::string TCreateTableCommand::TableName() const {
  return dialog_->TableName();
}

TDestTableCreator::TDestTableCreator() = default;
TDestTableCreator::~TDestTableCreator() = default;

void TDestTableCreator::Create(TUniDBObjectFactory& factory) {
  factory_ = &factory;
  // Must come before Run, which uses both factory_ and creator_.
  creator_ = NewTableCreator(factory);
}

void TDestTableCreator::SetSource(std::string source_name,
                                  std::vector<std::pair<std::string, std::string>> fields) {
  source_name_ = std::move(source_name);
  source_fields_ = std::move(fields);
}

bool TDestTableCreator::Run(QWidget* parent) {
  TCreateTableCommand command(*creator_, factory_->GetDictionary(), parent);
  command.SetProposedTableName(source_name_);
  // Source types such as "ftFloat" are mapped to the target database's types before the dialog
  // sees them.
  command.SetFieldList(MapFields(source_fields_, factory_->GetDBType()));
  const bool created = command.ShowForSource();
  // Kept even when the dialog created no table.
  table_name_ = command.TableName();
  return created;
}

bool TNewTableCreator::Run(QWidget* parent) {
  // A fresh creator per run, with no proposed name or columns.
  const std::unique_ptr<TTableCreator> creator = NewTableCreator(factory_);
  TCreateTableCommand command(*creator, factory_.GetDictionary(), parent);
  return command.ShowForSource();
}

}  // namespace vellutab::ui
