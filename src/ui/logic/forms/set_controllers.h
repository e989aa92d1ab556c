#pragma once

// The source and target sides of a session as the wizards edit them: one workbook (1 To 1), or a
// folder and its first workbook (N To 1); one table.

#include <memory>
#include <string>

#include "ui/logic/forms/excel_source_area.h"
#include "ui/logic/forms/folder_choice_area.h"
#include "ui/logic/forms/table_dest_area.h"

namespace vellutab {

class TSourceSetOptions;
class TNItemSourceSetOptions;
class TDestSetOptions;

// The source area's package: the workbook part alone (1 To 1), or the folder part and the
// first-file workbook part (N To 1), each bound to its own page.
class TNItemSourceSetUIPackage : public TPartUIPackage {
 public:
  std::string_view ClassName() const override { return "TNItemSourceSetUIPackage"; }
  TFolderChoiceUIPackage FolderPart;
  TExcelSourceUIPackage ExcelPart{"SetTypeNTo1"};
};

class TSourceSetController : public TDataConvertController {
 public:
  explicit TSourceSetController(std::string type_name) : type_name_(std::move(type_name)) {}
  virtual std::string SetType() const { return "SetType1To1"; }
  // The workbook to show on the page (a downloaded file, a folder's first file).
  virtual void SetDataFileName(const std::string& file_name) = 0;
  void SetOptions(TDataConvertModel* options) override;
  TSourceSetOptions& SourceSetOptions() const { return *options_; }

 protected:
  const std::string& TypeName() const { return type_name_; }

 private:
  std::string type_name_;
  TSourceSetOptions* options_ = nullptr;
};

class T1ItemSourceSetController : public TSourceSetController {
 public:
  explicit T1ItemSourceSetController(std::string type_name);
  std::string_view ClassName() const override { return "T1ItemSourceSetController"; }
  void InitUIForSubControllers() override;
  void SetOptions(TDataConvertModel* options) override;
  void SetDataFileName(const std::string& file_name) override;
  TExcelSourceController& Excel() { return excel_; }

 private:
  TExcelSourceController excel_;
};

class TNItemSourceSetController : public TSourceSetController {
 public:
  explicit TNItemSourceSetController(std::string type_name);
  std::string_view ClassName() const override { return "TNItemSourceSetController"; }
  std::string SetType() const override { return "SetTypeNTo1"; }
  void InitUIForSubControllers() override;
  void SetOptions(TDataConvertModel* options) override;
  void SetDataFileName(const std::string& file_name) override;
  // Lists the folder's workbooks in the options, points the source options at the first one and
  // shows it on the first-file page.
  void TakeFirstFile();
  TFolderChoiceController& Folder() { return folder_; }
  TExcelSourceController& Excel() { return excel_; }

 private:
  TNItemSourceSetOptions* options_ = nullptr;
  TFolderChoiceController folder_;
  TExcelSourceController excel_;
};

class T1ItemDestSetController : public TDataConvertController {
 public:
  explicit T1ItemDestSetController(TDBDictionary& dictionary);
  std::string_view ClassName() const override { return "T1ItemDestSetController"; }
  void InitUIForSubControllers() override;
  void SetOptions(TDataConvertModel* options) override;
  // The source's options, which propose a table name.
  void SetSourceSetOptions(TSourceSetOptions* source_set);
  // The source changed: the target re-reads what it proposes.
  void SourceChanged();
  void ShowTarget();
  TTableDestController& Table() { return table_; }

 private:
  TTableDestController table_;
  TSourceSetOptions* source_set_ = nullptr;
};

}  // namespace vellutab
