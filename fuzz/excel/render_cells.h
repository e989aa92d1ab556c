#pragma once

// What every workbook fuzz target does with the cells it read: render each one as display text
// and as a value, where the number-format renderer and the date conversion get their inputs.

#include "excel/native/workbook.h"
#include "platform/error.h"

namespace vellutab::fuzzing {

inline void RenderEveryCell(TNativeSheet& sheet) {
  sheet.CalcDimensions();
  sheet.Cells().ForEach([&](const TCell& cell) {
    try {
      (void)sheet.CellDisplayText(cell.Column, cell.Row);
      (void)sheet.CellVariant(cell.Column, cell.Row);
    } catch (const Error&) {
      // a number format that cannot be rendered (a format text of 256 characters or more)
    }
  });
}

}  // namespace vellutab::fuzzing
