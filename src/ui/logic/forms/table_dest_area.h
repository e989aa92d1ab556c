#pragma once

// The target area of the wizards: the schema (hidden for Access), the table, how rows are
// loaded, and the key of updates.

#include <functional>
#include <string>

#include "ui/logic/forms/data_convert_controller.h"

namespace vellutab {

class TDBDictionary;
class TDestSchemaOptions;
class TDestTableOptions;
class TSourceOptions;
class TTableDestOptions;

class TDestSchemaUIPackage : public TPartUIPackage {
 public:
  std::string_view ClassName() const override { return "TDestSchemaUIPackage"; }
  void Bind(TPageForm& form) override;

  TLabelControl* SchemaLabel = nullptr;
  TComboControl* Schema = nullptr;
  TGridControl* TableList = nullptr;  // optional
};

class TDestTableUIPackage : public TPartUIPackage {
 public:
  std::string_view ClassName() const override { return "TDestTableUIPackage"; }
  void Bind(TPageForm& form) override;

  TComboControl* Table = nullptr;
  TButtonControl* NewTable = nullptr;
  TButtonControl* RefreshTables = nullptr;
  TComboControl* LoadType = nullptr;
  TLabelControl* UpdateKeyLabel = nullptr;
  TComboControl* UpdateKey = nullptr;
};

class TTableDestUIPackage : public TPartUIPackage {
 public:
  std::string_view ClassName() const override { return "TTableDestUIPackage"; }
  void Bind(TPageForm& form) override;

  TDestSchemaUIPackage SchemaPart;
  TDestTableUIPackage TablePart;
};

// A target area: told when the source changed, and shows what it holds.
class TDestController : public TDataConvertController {
 public:
  virtual void SourceChanged() {}
  virtual void ShowTargetData() = 0;
  void SetSourceOptions(TSourceOptions* source) { source_options_ = source; }

 protected:
  TSourceOptions* SourceOptions() const { return source_options_; }

 private:
  TSourceOptions* source_options_ = nullptr;
};

class TDestSchemaController : public TDataConvertController {
 public:
  explicit TDestSchemaController(TDBDictionary& dictionary) : dictionary_(dictionary) {}
  std::string_view ClassName() const override { return "TDestSchemaController"; }
  void InitUI() override;
  void SaveOptions() override;
  void LoadOptions() override;
  void SetOptions(TDataConvertModel* options) override;

 private:
  TDBDictionary& dictionary_;
  TDestSchemaOptions* options_ = nullptr;
};

class TDestTableController : public TDataConvertController {
 public:
  explicit TDestTableController(TDBDictionary& dictionary) : dictionary_(dictionary) {}
  std::string_view ClassName() const override { return "TDestTableController"; }
  void InitUI() override;
  void SaveOptions() override;
  void LoadOptions() override;
  bool CheckInput() override;
  void SetOptions(TDataConvertModel* options) override;

  // Switches to another schema, keeping the selected table when the new one has it.
  void SchemaChanged(const std::string& schema);
  // Selects the table (none when the box does not list it) and lists its key columns first,
  // then its other columns, as update keys.
  void SelectTable(const std::string& table);
  // Selects the table the source proposes; true when the box lists it.
  bool SelectProposedTable(const std::string& proposed);

 private:
  TDestTableUIPackage& Package() const;
  void FillTables();
  void ShowLoadType();

  TDBDictionary& dictionary_;
  TDestTableOptions* options_ = nullptr;
  std::string schema_;
};

class TTableDestController : public TDestController {
 public:
  explicit TTableDestController(TDBDictionary& dictionary);
  std::string_view ClassName() const override { return "TTableDestController"; }
  void InitUIForSubControllers() override;
  void SetOptions(TDataConvertModel* options) override;
  void SourceChanged() override;
  // Opens the table's rows: hands the select-all statement to ShowStatement.
  void ShowTargetData() override;

  // Shows the rows of a statement in a query window (the windows set this).
  std::function<void(const std::string& statement)> ShowStatement;

  TDestSchemaController& SchemaController() { return schema_; }
  TDestTableController& TableController() { return table_; }

 private:
  TDBDictionary& dictionary_;
  TTableDestOptions* options_ = nullptr;
  TDestSchemaController schema_;
  TDestTableController table_;
};

}  // namespace vellutab
