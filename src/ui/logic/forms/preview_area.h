#pragma once

// The preview of the summary page: the source's sample rows under the target fields they go to.

#include <string>

#include "ui/logic/forms/data_convert_controller.h"

namespace vellutab {

class TSourceOptions;
class TDestOptions;

class TGridPreviewUIPackage : public TPartUIPackage {
 public:
  std::string_view ClassName() const override { return "TGridPreviewUIPackage"; }
  void Bind(TPageForm& form) override;

  TGridControl* Grid = nullptr;
};

class TGridPreviewController : public TDataConvertController {
 public:
  std::string_view ClassName() const override { return "TGridPreviewController"; }
  // The source options.
  void SetOptions(TDataConvertModel* options) override;
  void SetDestOptions(TDestOptions* dest) { dest_ = dest; }
  void LoadOptions() override;

  // The sample rows, numbered, under the headings already shown.
  void ShowData();
  // The target field of each selected source column as its heading; unselected columns hidden.
  void ShowHeadings();

 private:
  TGridControl& Grid() const;
  void Reset();
  // Writes a cell and widens its column to fit the text.
  void Write(std::size_t row, std::size_t column, const std::string& text);

  TSourceOptions* source_ = nullptr;
  TDestOptions* dest_ = nullptr;
};

}  // namespace vellutab
