#pragma once

// The workbook the load benchmarks share and the yardstick they are measured against.
//
// `LoadWorkbook(rows)` is a sheet "Data" of `rows` rows x 10 columns (whole numbers, money, texts,
// dates, date-times, reals, Booleans, percentages) written by python3-xlsxwriter as a spreadsheet
// program saves it; it is made once under the build folder and reused. `InflateSeconds` is the
// CPU time zlib alone needs to inflate that workbook's worksheet: the benchmarks report their
// times as multiples of it, so figures from different machines compare.

#include <string>

namespace vellutab::bench {

inline constexpr const char* kLoadSheetPart = "xl/worksheets/sheet1.xml";

// The path of the workbook; empty when it cannot be written (python3-xlsxwriter missing).
std::string LoadWorkbook(int rows);

// The best of `runs` CPU times of inflating `part` of the package at `path` (output discarded).
// A shared machine only ever adds time, so the best of several runs is the steadiest yardstick.
double InflateSeconds(const std::string& path, const char* part = kLoadSheetPart, int runs = 7);

// Process CPU seconds (every thread) and wall-clock seconds.
double CpuSeconds();
double WallSeconds();

// This process's peak resident memory.
double PeakMegabytes();

}  // namespace vellutab::bench
