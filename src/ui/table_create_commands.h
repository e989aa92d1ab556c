#pragma once

// The ways to the create-table dialog: an empty new table from the database tree, and a table
// proposed from a source's columns for the wizard's target page.

#include <memory>
#include <string>
#include <utility>
#include <vector>

class QWidget;

namespace vellutab {
class TDBDictionary;
class TTableCreator;
class TUniDBObjectFactory;
}  // namespace vellutab

namespace vellutab::ui {

class TCreateTableDlg;

// Runs a dialog in editing mode for one table: the proposed name and columns, then the dialog.
class TCreateTableCommand {
 public:
  // Neither is owned; the creator must have its executor.
  TCreateTableCommand(TTableCreator& creator, TDBDictionary& dictionary, QWidget* parent);
  ~TCreateTableCommand();

  // name=database type entries of the proposed columns.
  void SetFieldList(std::vector<std::pair<std::string, std::string>> fields);
  void SetProposedTableName(const std::string& name) { proposed_name_ = name; }
  // Shows the dialog; true when it created the table.
  bool ShowForSource();
  // The table name the user entered.
  std::string TableName() const;

 private:
  TTableCreator& creator_;
  TDBDictionary& dictionary_;
  std::vector<std::pair<std::string, std::string>> fields_;
  std::string proposed_name_;
  std::unique_ptr<TCreateTableDlg> dialog_;
};

// The target page's "new table": the source's columns mapped to the target's types.
class TDestTableCreator {
 public:
  TDestTableCreator();
  ~TDestTableCreator();

  // The dictionary, the executor and the table creator of role "TableCreator" of the factory's
  // database (not owned).
  void Create(TUniDBObjectFactory& factory);
  // The source's name (the proposed table name) and its fields as name=inferred field type name
  // ("Amount=ftFloat").
  void SetSource(std::string source_name, std::vector<std::pair<std::string, std::string>> fields);
  bool Run(QWidget* parent);
  std::string GetTableName() const { return table_name_; }

 private:
  TUniDBObjectFactory* factory_ = nullptr;
  std::unique_ptr<TTableCreator> creator_;
  std::string source_name_;
  std::vector<std::pair<std::string, std::string>> source_fields_;
  std::string table_name_;
};

// The tree's "Create Table": the dialog for a new table without columns.
class TNewTableCreator {
 public:
  explicit TNewTableCreator(TUniDBObjectFactory& factory) : factory_(factory) {}
  bool Run(QWidget* parent);

 private:
  TUniDBObjectFactory& factory_;
};

// The table creator of the factory's database, running its statements through the factory.
std::unique_ptr<TTableCreator> NewTableCreator(TUniDBObjectFactory& factory);

}  // namespace vellutab::ui
