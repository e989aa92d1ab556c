/*
 * Registers the two workbook source option classes under the names sessions create them from.
 */
#include "excel/excel_classes.h"

#include "excel/excel_source_options.h"
#include "excel/folder_choice_options.h"

namespace vellutab {

void RegisterExcelClasses() {
  RegisterClass<TExcelSourceOptions>("ExcelSourceOptions");
  RegisterClass<TFolderChoiceOptions>("FolderChoiceOptions");
}

}  // namespace vellutab
