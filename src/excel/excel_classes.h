#pragma once

namespace vellutab {

// Registers the workbook source classes under the names the session factory looks up
// ("ExcelSourceOptions", "FolderChoiceOptions").
void RegisterExcelClasses();

}  // namespace vellutab
