#pragma once

// The columns map of the target page: which source columns are loaded, into which target field,
// with which date format and which text stands for NULL.

#include <string>
#include <vector>

#include "ui/logic/forms/data_convert_controller.h"

namespace vellutab {

class TDBDictionary;
class TSourceOptions;
class TTableDestOptions;

// The grid's columns, in order.
enum TFieldMapColumn : std::uint8_t {
  kColInclude = 0,
  kColFileData = 1,
  kColFieldName = 2,
  kColDataFormat = 3,
  kColNullIf = 4
};

class TFieldMapUIPackage : public TPartUIPackage {
 public:
  std::string_view ClassName() const override { return "TFieldMapUIPackage"; }
  void Bind(TPageForm& form) override;

  TEditGridControl* Grid = nullptr;
  TButtonControl* SelectAll = nullptr;
  TButtonControl* SelectNone = nullptr;
  TCheckControl* MapColumns = nullptr;  // optional; absent counts as ticked
};

// The grid's checks: something included, every included row mapped, no target field twice.
class TTableFieldMapView : public TDataConvertView {
 public:
  explicit TTableFieldMapView(TFieldMapUIPackage& package) : package_(package) {}
  bool CheckView() override;

  std::string TargetField(std::size_t row) const;
  // Selects the field in the row's list; no field when the list has no such name.
  void SetTargetField(std::size_t row, const std::string& name);
  bool Included(std::size_t row) const;
  bool MappingOn() const;

 private:
  TFieldMapUIPackage& package_;
};

class TTableFieldMapController : public TDataConvertController {
 public:
  explicit TTableFieldMapController(TDBDictionary& dictionary) : dictionary_(dictionary) {}
  std::string_view ClassName() const override { return "TTableFieldMapController"; }
  void InitUI() override;
  // The map into the source's selected columns and the target's field list.
  void SaveOptions() override;
  void LoadOptions() override;
  // The target's update key must be one of the mapped fields.
  bool CheckInput() override;
  // The source options.
  void SetOptions(TDataConvertModel* options) override;
  void SetDestOptions(TTableDestOptions* dest) { dest_ = dest; }

  // Writes the format the target's date parser proposes for the row's samples, or clears it.
  void ProposeFormat(const std::string& field, std::size_t row);
  // One included, unmapped row per source column, "NULL" as NULLIF text.
  void RebuildRows();
  // The target table's fields into the list column, its date formats into the format column.
  void FillTargetFields();
  // Maps each row by name (any letter case; ".", ":" and "\" read as "_"), or by position when
  // both sides have as many columns.
  void AutoMap();
  void SourceChanged();
  void TargetChanged();

  TTableFieldMapView& MapView() const { return static_cast<TTableFieldMapView&>(*View()); }

 private:
  TFieldMapUIPackage& Package() const;

  TDBDictionary& dictionary_;
  TSourceOptions* source_ = nullptr;
  TTableDestOptions* dest_ = nullptr;
};

}  // namespace vellutab
