/*
 * Holds the ordered table of date and time formats, each a name with a regular expression,
 * together with a prefilter that rules rows out before their expression runs. On first use every
 * pattern is compiled once, and four cheap facts are stored for each row. These are the minimum
 * match length and the bytes a match may start with. They also include the literal bytes every
 * match needs and, for patterns anchored at both ends, the only bytes a match may contain. A
 * caller computes BytesOf a value once. For each row it then asks DateFormatMayMatch, and runs
 * DateFormatPattern only when that says yes.
 */
#include "valueparse/date_format_table.h"

#include <array>
#include <bitset>
#include <vector>

namespace vellutab {

namespace {

// Order matters: it breaks ties between patterns that accept the same text (01/02/2020 is read
// month first because that row comes before the day-first one).
constexpr std::array<DateFormatRow, 88>
    kRows{
        {
            {"dd/mon/yyyy:hh24:mi:ss TZR",
             R"re(^([1|2][0-9]|3[0-1]|0?[0-9])/([^\d\s\-\\]*)/(\d{4}):(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])\s+[+|-]?(2[0-4]|1[0-9]|0?[0-9]):?([0-5]?[0-9])?$)re"},  // 1
            {"mon dd yyyy hh:miAM",
             R"re(^([^\d\s\-\\]*)\s+([1|2][0-9]|3[0-1]|0?[0-9])\s+(\d{4})\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9])([^\d\s]*)$)re"},  // 2
            {"mm/dd/yyyy", R"re(^(1[0-2]|0?[0-9])/([1|2][0-9]|3[0-1]|0?[0-9])/(\d{4})$)re"},    // 3
            {"yyyy.mm.dd", R"re(^(\d{4})\.(1[0-2]|0?[0-9])\.([1|2][0-9]|3[0-1]|0?[0-9])$)re"},  // 4
            {"dd/mm/yyyy", R"re(^([1|2][0-9]|3[0-1]|0?[0-9])/(1[0-2]|0?[0-9])/(\d{4})$)re"},    // 5
            {"dd.mm.yyyy", R"re(^([1|2][0-9]|3[0-1]|0?[0-9])\.(1[0-2]|0?[0-9])\.(\d{4})$)re"},  // 6
            {"dd-mm-yyyy", R"re(^([1|2][0-9]|3[0-1]|0?[0-9])-(1[0-2]|0?[0-9])-(\d{4})$)re"},    // 7
            {"dd mon yyyy",
             R"re(^([1|2][0-9]|3[0-1]|0?[0-9])\s+([^\d\s\-\\]*)\s+(\d{4})$)re"},  // 8
            {"mon dd, yyyy",
             R"re(^([^\d\s\-\\]*)\s+([1|2][0-9]|3[0-1]|0?[0-9]),\s+(\d{4})$)re"},  // 9
            {"hh24:mi:ss",
             R"re(^(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])$)re"},  // 10
            {"mon dd yyyy hh:mi:ss:fffAM",
             R"re(^([^\d\s\-\\]*)\s+([1|2][0-9]|3[0-1]|0?[0-9])\s+(\d{4})\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9]):(\d{3})([^\d\s]*)$)re"},  // 11
            {"mm-dd-yyyy", R"re(^(1[0-2]|0?[0-9])-([1|2][0-9]|3[0-1]|0?[0-9])-(\d{4})$)re"},  // 12
            {"yyyy/mm/dd", R"re(^(\d{4})/(1[0-2]|0?[0-9])/([1|2][0-9]|3[0-1]|0?[0-9])$)re"},  // 13
            {"yyyymmdd", R"re(^(\d{4})(1[0-2]|0[0-9])([1|2][0-9]|3[0-1]|0[0-9])$)re"},        // 14
            {"yyyymmddhh24miss",
             R"re(^(\d{4})(1[0-2]|0[0-9])([1|2][0-9]|3[0-1]|0[0-9])(2[0-4]|1[0-9]|0?[0-9])([0-5]?[0-9])(0?[0-9]|[1-5][0-9])$)re"},  // 15
            {"dd mon yyyy hh24:mi:ss:fff",
             R"re(^([1|2][0-9]|3[0-1]|0?[0-9])\s+([^\d\s\-\\]*)\s+(\d{4})\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9]):(\d{3})$)re"},  // 16
            {"hh24:mi:ss:fff",
             R"re(^(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9]):(\d{3})$)re"},  // 17
            {"hh24:mi:ss AM",
             R"re(^(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])\s+([^\d\s]*)$)re"},  // 18
            {"yyyy-mm-dd hh24:mi:ss",
             R"re(^(\d{4})-(1[0-2]|0?[0-9])-([1|2][0-9]|3[0-1]|0?[0-9])\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])$)re"},  // 19
            {"yyyy-mm-dd hh24:mi",
             R"re(^(\d{4})-(1[0-2]|0?[0-9])-([1|2][0-9]|3[0-1]|0?[0-9])\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9])$)re"},  // 20
            {"yyyymmdd hh24:mi:ss",
             R"re(^(\d{4})(1[0-2]|0[0-9])([1|2][0-9]|3[0-1]|0[0-9])\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])$)re"},  // 21
            {"yyyy-mm-dd hh24:mi:ss.f",
             R"re(^(\d{4})-(1[0-2]|0?[0-9])-([1|2][0-9]|3[0-1]|0?[0-9])\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])\.(\d)$)re"},  // 22
            {"yyyy-mm-dd hh24:mi:ss.ff",
             R"re(^(\d{4})-(1[0-2]|0?[0-9])-([1|2][0-9]|3[0-1]|0?[0-9])\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])\.(\d{2})$)re"},  // 23
            {"yyyy-mm-dd hh24:mi:ss.fff",
             R"re(^(\d{4})-(1[0-2]|0?[0-9])-([1|2][0-9]|3[0-1]|0?[0-9])\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])\.(\d{3})$)re"},  // 24
            {"yyyy-mm-ddThh24:mi:ss.fff",
             R"re(^(\d{4})-(1[0-2]|0?[0-9])-([1|2][0-9]|3[0-1]|0?[0-9])T(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])\.(\d{3})$)re"},  // 25
            {"yyyy.mm.dd hh24:mi:ss.fff",
             R"re(^(\d{4}).(1[0-2]|0?[0-9]).([1|2][0-9]|3[0-1]|0?[0-9])\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])\.(\d{3})$)re"},  // 26
            {"yyyy mm dd hh24:mi:ss",
             R"re(^(\d{4})\s+(1[0-2]|0?[0-9])\s+([1|2][0-9]|3[0-1]|0?[0-9])\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])$)re"},  // 27
            {"mm/dd/yy", R"re(^(1[0-2]|0?[0-9])/([1|2][0-9]|3[0-1]|0?[0-9])/(\d{2})$)re"},     // 28
            {"yy.mm.dd", R"re(^(\d{2})\.(1[0-2]|0?[0-9])\.([1|2][0-9]|3[0-1]|0?[0-9])$)re"},   // 29
            {"dd/mm/yy", R"re(^([1|2][0-9]|3[0-1]|0?[0-9])/(1[0-2]|0?[0-9])/(\d{2})$)re"},     // 30
            {"dd.mm.yy", R"re(^([1|2][0-9]|3[0-1]|0?[0-9])\.(1[0-2]|0?[0-9])\.(\d{2})$)re"},   // 31
            {"dd-mm-yy", R"re(^([1|2][0-9]|3[0-1]|0?[0-9])-(1[0-2]|0?[0-9])-(\d{2})$)re"},     // 32
            {"dd mon yy", R"re(^([1|2][0-9]|3[0-1]|0?[0-9])\s+([^\d\s\-\\]*)\s+(\d{2})$)re"},  // 33
            {"mon dd, yy",
             R"re(^([^\d\s\-\\]*)\s+([1|2][0-9]|3[0-1]|0?[0-9]),\s+(\d{2})$)re"},           // 34
            {"mm-dd-yy", R"re(^(1[0-2]|0?[0-9])-([1|2][0-9]|3[0-1]|0?[0-9])-(\d{2})$)re"},  // 35
            {"yy/mm/dd", R"re(^(\d{2})/(1[0-2]|0?[0-9])/([1|2][0-9]|3[0-1]|0?[0-9])$)re"},  // 36
            {"yymmdd", R"re(^(\d{2})(1[0-2]|0[0-9])([1|2][0-9]|3[0-1]|0[0-9])$)re"},        // 37
            {"yyyymm", R"re(^(\d{4})(1[0-2]|0[0-9])$)re"},                                  // 38
            {"yyyy-mm", R"re(^(\d{4})-(1[0-2]|0[0-9])$)re"},                                // 39
            {"mm/dd/yy hh:mi:ss AM",
             R"re(^(1[0-2]|0?[0-9])/([1|2][0-9]|3[0-1]|0?[0-9])/(\d{2})\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])\s+([^\d\s]*)$)re"},  // 40
            {"yyyy-mm-dd", R"re(^(\d{4})-(1[0-2]|0?[0-9])-([1|2][0-9]|3[0-1]|0?[0-9])$)re"},  // 41
            {"dd/mm/yyyy hh24:mi:ss",
             R"re(^([1|2][0-9]|3[0-1]|0?[0-9])/(1[0-2]|0?[0-9])/(\d{4})\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])$)re"},  // 42
            {"mm.dd.yyyy hh24.mi.ss",
             R"re(^(1[0-2]|0?[0-9])\.([1|2][0-9]|3[0-1]|0?[0-9])\.(\d{4})\s+(2[0-4]|1[0-9]|0?[0-9])\.([0-5]?[0-9])\.(0?[0-9]|[1-5][0-9])$)re"},  // 43
            {"yyyy/mm/dd hh24:mi",
             R"re(^(\d{4})/(1[0-2]|0?[0-9])/([1|2][0-9]|3[0-1]|0?[0-9])\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9])$)re"},  // 44
            {"dd/mm/yyyy hh24:mi",
             R"re(^([1|2][0-9]|3[0-1]|0?[0-9])/(1[0-2]|0?[0-9])/(\d{4})\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9])$)re"},  // 45
            {"dd-mon-yy", R"re(^([1|2][0-9]|3[0-1]|0?[0-9])-([^\d\s\-\\]*)-(\d{2})$)re"},  // 46
            {"yyyy/mm/dd AM hh:mi:ss",
             R"re(^(\d{4})/(1[0-2]|0?[0-9])/([1|2][0-9]|3[0-1]|0?[0-9])\s+([^\d\s]*)\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])$)re"},  // 47
            {"yyyy-mm-dd AM hh:mi:ss",
             R"re(^(\d{4})-(1[0-2]|0?[0-9])-([1|2][0-9]|3[0-1]|0?[0-9])\s+([^\d\s]*)\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])$)re"},  // 48
            {"yyyy-mm-dd-hh24.mi.ss.ffffff",
             R"re(^(\d{4})-(1[0-2]|0?[0-9])-([1|2][0-9]|3[0-1]|0?[0-9])-(2[0-4]|1[0-9]|0?[0-9])\.([0-5]?[0-9])\.(0?[0-9]|[1-5][0-9])\.(\d{6})$)re"},  // 49
            {"yyyy-mm-dd hh24:mi:ss.ffffff",
             R"re(^(\d{4})-(1[0-2]|0?[0-9])-([1|2][0-9]|3[0-1]|0?[0-9])\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])\.(\d{6})$)re"},  // 50
            {"yyyy-mm-dd hh24:mi:ss.fffffff", R"re(^(\d{4})-(1[0-2]|0?[0-9])-([1|2][0-9]|3[0-1]|0?[0-9])\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])\.(\d{7})$)re"},  // 51
            {"yyyy-mm-dd hh24:mi:ss.fffffffff",
             R"re(^(\d{4})-(1[0-2]|0?[0-9])-([1|2][0-9]|3[0-1]|0?[0-9])\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])\.(\d{9})$)re"},  // 52
            {"yyyy-mm-dd hh24:mi:ss.fffffff TZR",
             R"re(^(\d{4})-(1[0-2]|0?[0-9])-([1|2][0-9]|3[0-1]|0?[0-9])\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])\.(\d{7})\s+[+|-]?(2[0-4]|1[0-9]|0?[0-9]):?([0-5]?[0-9])?$)re"},  // 53
            {"yyyy-mm-dd hh24:mi:ss.ffffffTZR",
             R"re(^(\d{4})-(1[0-2]|0?[0-9])-([1|2][0-9]|3[0-1]|0?[0-9])\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])\.(\d{6})[+|-]?(2[0-4]|1[0-9]|0?[0-9]):?([0-5]?[0-9])?$)re"},  // 54
            {"dy, dd mon yyyy",
             R"re(^\w{3},\s+([1|2][0-9]|3[0-1]|0?[0-9])\s+([^\d\s\-\\]*)\s+(\d{4})$)re"},  // 55
            {"dy, dd mon yyyy hh24:mi:ss TZR",
             R"re(^\w{3},\s+([1|2][0-9]|3[0-1]|0?[0-9])\s+([^\d\s\-\\]*)\s+(\d{4})\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])\s+[+|-]?(2[0-4]|1[0-9]|0?[0-9]):?([0-5]?[0-9])?$)re"},  // 56
            {"dy mon dd yyyy hh24:mi:ss GMTTZR",
             R"re(^\w{3}\s+([^\d\s\-\\]*)\s+([1|2][0-9]|3[0-1]|0?[0-9])\s+(\d{4})\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])\s+(GMT)[+|-]?(2[0-4]|1[0-9]|0?[0-9]):?([0-5]?[0-9])?$)re"},  // 57
            {"dy mon dd hh24:mi:ss TZR yyyy",
             R"re(^\w{3}\s+([^\d\s\-\\]*)\s+([1|2][0-9]|3[0-1]|0?[0-9])\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])\s+[+|-]?(2[0-4]|1[0-9]|0?[0-9]):?([0-5]?[0-9])?\s+(\d{4})$)re"},  // 58
            {"ISODate", R"re(^ISODATE)re"},  // 59
            {"yyyy-mm-dd hh24:mi:ssTZR",
             R"re(^(\d{4})-(1[0-2]|0?[0-9])-([1|2][0-9]|3[0-1]|0?[0-9])\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])[+|-]?(2[0-4]|1[0-9]|0?[0-9]):?([0-5]?[0-9])?$)re"},  // 60
            {"yyyy-mm-dd hh24:mi:ssZ",
             R"re(^(\d{4})-(1[0-2]|0?[0-9])-([1|2][0-9]|3[0-1]|0?[0-9])\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])Z$)re"},  // 61
            {"yyyy-mm-ddThh24:mi:ssZ",
             R"re(^(\d{4})-(1[0-2]|0?[0-9])-([1|2][0-9]|3[0-1]|0?[0-9])T(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])Z$)re"},  // 62
            {"yyyy-mm-ddThh24:mi:ss.fffZ",
             R"re(^(\d{4})-(1[0-2]|0?[0-9])-([1|2][0-9]|3[0-1]|0?[0-9])T(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])\.(\d{3})Z$)re"},  // 63
            {"yyyy-mm-ddThh24:mi:ss.ffffffZ",
             R"re(^(\d{4})-(1[0-2]|0?[0-9])-([1|2][0-9]|3[0-1]|0?[0-9])T(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])\.(\d{6})Z$)re"},  // 64
            {"yyyy-mm-ddThh24:mi:ss.ffffff",
             R"re(^(\d{4})-(1[0-2]|0?[0-9])-([1|2][0-9]|3[0-1]|0?[0-9])T(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])\.(\d{6})$)re"},  // 65
            {"yyyy-mm-ddThh24:mi:ss",
             R"re(^(\d{4})-(1[0-2]|0?[0-9])-([1|2][0-9]|3[0-1]|0?[0-9])T(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])$)re"},  // 66
            {"yyyy-mm-ddThh24:mi:ssTZR",
             R"re(^(\d{4})-(1[0-2]|0?[0-9])-([1|2][0-9]|3[0-1]|0?[0-9])T(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])[+|-]?(2[0-4]|1[0-9]|0?[0-9]):?([0-5]?[0-9])?$)re"},  // 67
            {"yyyy-mm-ddThh24:mi:ss.fffTZR", R"re(^(\d{4})-(1[0-2]|0?[0-9])-([1|2][0-9]|3[0-1]|0?[0-9])T(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])\.(\d{3})[+|-]?(2[0-4]|1[0-9]|0?[0-9]):?([0-5]?[0-9])?$)re"},  // 68
            {"dd.mm.yyyy.",
             R"re(^([1|2][0-9]|3[0-1]|0?[0-9])\.(1[0-2]|0?[0-9])\.(\d{4})\.$)re"},  // 69
            {"dd.mm.yyyy. hh24:mi:ss",
             R"re(^([1|2][0-9]|3[0-1]|0?[0-9])\.(1[0-2]|0?[0-9])\.(\d{4})\.\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])$)re"},  // 70
            {"dd.mm.yyyy hh24:mi:ss",
             R"re(^([1|2][0-9]|3[0-1]|0?[0-9])\.(1[0-2]|0?[0-9])\.(\d{4})\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])$)re"},  // 71
            {"yyyy/mm/dd hh24:mi:ss",
             R"re(^(\d{4})/(1[0-2]|0?[0-9])/([1|2][0-9]|3[0-1]|0?[0-9])\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])$)re"},  // 72
            {"mm/dd/yy hh24:mi:ss",
             R"re(^(1[0-2]|0?[0-9])/([1|2][0-9]|3[0-1]|0?[0-9])/(\d{2})\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])$)re"},  // 73
            {"dd-mm-yy hh24:mi",
             R"re(^(\d{2})-(1[0-2]|0?[0-9])-([1|2][0-9]|3[0-1]|0?[0-9])\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9])$)re"},  // 74
            {"mm/dd/yyyy hh:mi:ss AM",
             R"re(^(1[0-2]|0?[0-9])/([1|2][0-9]|3[0-1]|0?[0-9])/(\d{4})\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])\s+([^\d\s]*)$)re"},  // 75
            {"dd/mm/yyyy hh:mi:ss AM",
             R"re(^([1|2][0-9]|3[0-1]|0?[0-9])/(1[0-2]|0?[0-9])/(\d{4})\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])\s+([^\d\s]*)$)re"},  // 76
            {"mm/dd/yy hh:mi AM",
             R"re(^(1[0-2]|0?[0-9])/([1|2][0-9]|3[0-1]|0?[0-9])/(\d{2})\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9])\s+([^\d\s]*)$)re"},  // 77
            {"dd/mm/yyyy hh24.mi",
             R"re(^([1|2][0-9]|3[0-1]|0?[0-9])/(1[0-2]|0?[0-9])/(\d{4})\s+(2[0-4]|1[0-9]|0?[0-9])\.([0-5]?[0-9])$)re"},  // 78
            {"yyyy_mm_dd_hh24:mi:ss",
             R"re(^(\d{4})_(1[0-2]|0?[0-9])_([1|2][0-9]|3[0-1]|0?[0-9])_(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])$)re"},  // 79
            {"yyyy_mm_dd hh24:mi:ss",
             R"re(^(\d{4})_(1[0-2]|0?[0-9])_([1|2][0-9]|3[0-1]|0?[0-9])\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])$)re"},  // 80
            {"yyyy_mm_dd hh24_mi_ss",
             R"re(^(\d{4})_(1[0-2]|0?[0-9])_([1|2][0-9]|3[0-1]|0?[0-9])\s+(2[0-4]|1[0-9]|0?[0-9])_([0-5]?[0-9])_(0?[0-9]|[1-5][0-9])$)re"},  // 81
            {"yyyy:mm:dd", R"re(^(\d{4}):(1[0-2]|0?[0-9]):([1|2][0-9]|3[0-1]|0?[0-9])$)re"},  // 82
            {"yyyy:mm:dd hh24:mi:ss",
             R"re(^(\d{4}):(1[0-2]|0?[0-9]):([1|2][0-9]|3[0-1]|0?[0-9])\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])$)re"},  // 83
            {"yyyy:mm:dd hh24:mi:ssTZR",
             R"re(^(\d{4}):(1[0-2]|0?[0-9]):([1|2][0-9]|3[0-1]|0?[0-9])\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])[+|-]?(2[0-4]|1[0-9]|0?[0-9]):?([0-5]?[0-9])?$)re"},  // 84
            {"yyyy-mm-dd hh24:mi:ss UTC",
             R"re(^(\d{4})-(1[0-2]|0?[0-9])-([1|2][0-9]|3[0-1]|0?[0-9])\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])\s+(UTC)$)re"},  // 85
            {"Excel Time", R"re(^0\.(\d*)$)re"},              // 86
            {"Excel Date", R"re(^(\d{1,5})$)re"},             // 87
            {"Excel DateTime", R"re(^(\d{1,5})\.(\d*)$)re"},  // 88
        }};

// Characters a pattern needs literally in every match: those outside groups and classes that
// carry no quantifier allowing them to be absent.
std::bitset<256> RequiredBytes(std::string_view pattern) {
  std::bitset<256> bytes;
  // Nesting level of parentheses. Any literal inside a group is skipped, since a group may be one
  // branch of an alternation or may be made optional as a whole.
  int depth = 0;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    const char c = pattern[i];
    int literal = -1;
    // A backslash consumes the next character too, so an escaped parenthesis or bracket never
    // changes the depth or opens a class.
    if (c == '\\' && i + 1 < pattern.size()) {
      const char next = pattern[++i];
      // \d, \s, \w and the like are classes; an escaped punctuation mark is itself.
      if (!((next >= 'a' && next <= 'z') || (next >= 'A' && next <= 'Z'))) {
        literal = static_cast<unsigned char>(next);
      }
    } else if (c == '[') {
      // A class admits several bytes, so none of them is required. The scan jumps to the closing
      // bracket, searching from two past the opening one so the character right after the bracket
      // is never taken as the end.
      i = pattern.find(']', i + 2);
      // An unclosed class ends the scan and keeps the bytes found so far.
      if (i == std::string_view::npos) break;
    } else if (c == '{') {
      i = pattern.find('}', i);  // a repeat count, not characters of the subject
      if (i == std::string_view::npos) break;
    } else if (c == '(') {
      ++depth;
    } else if (c == ')') {
      --depth;
    } else if (c != '^' && c != '$' && c != '.' && c != '|' && c != '?' && c != '*' && c != '+' &&
               c != '{') {
      // Anything outside the metacharacter list stands for itself. An unescaped '.' matches any
      // byte and so adds nothing, as with the separators of "yyyy.mm.dd hh24:mi:ss.fff".
      literal = static_cast<unsigned char>(c);
    }
    // Example: in "mm/dd/yyyy" the digits 1 and 0 sit inside groups and are skipped, while both
    // slashes lie outside and become required.
    if (literal < 0 || depth != 0) continue;
    const char after = i + 1 < pattern.size() ? pattern[i + 1] : '\0';
    // A following '?', '*' or '{' may let the character appear zero times, so it is not required,
    // while '+' still needs one copy. For "yyyy-mm-ddThh24:mi:ssZ" this yields '-', 'T', ':' and
    // 'Z'.
    if (after == '?' || after == '*' || after == '{') continue;
    bytes.set(static_cast<std::size_t>(literal) & 0xFF);
  }
  return bytes;
}

// Bytes one escape admits: \d gives digits, \s the six ASCII whitespace bytes, and \w digits,
// letters and underscore. Any other escaped character is taken as itself, as with \. or \-.
std::bitset<256> EscapeClass(char escaped) {
  std::bitset<256> bytes;
  const auto set_range = [&bytes](unsigned char from, unsigned char to) {
    for (int b = from; b <= to; ++b)
      bytes.set(static_cast<std::size_t>(b));
  };
  switch (escaped) {
    case 'd':
      set_range('0', '9');
      break;
    case 's':
      for (const char c : {' ', '\t', '\n', '\v', '\f', '\r'}) {
        bytes.set(static_cast<unsigned char>(c));
      }
      break;
    case 'w':
      set_range('0', '9');
      set_range('A', 'Z');
      set_range('a', 'z');
      bytes.set('_');
      break;
    default:
      bytes.set(static_cast<unsigned char>(escaped));
  }
  return bytes;
}

// Bytes a character class "[...]" starting at `open` admits; `end` receives the position of its
// closing bracket.
std::bitset<256> ClassBytes(std::string_view pattern, std::size_t open, std::size_t& end) {
  std::bitset<256> bytes;
  std::size_t i = open + 1;
  // A leading '^' inverts the class: the members are gathered first and the set is complemented on
  // return.
  const bool negated = i < pattern.size() && pattern[i] == '^';
  if (negated) ++i;
  int previous = -1;
  for (; i < pattern.size() && pattern[i] != ']'; ++i) {
    // An escape inside a class adds its whole set and cannot start a range.
    if (pattern[i] == '\\' && i + 1 < pattern.size()) {
      bytes |= EscapeClass(pattern[++i]);
      previous = -1;
    } else if (pattern[i] == '-' && previous >= 0 && i + 1 < pattern.size() &&
               pattern[i + 1] != ']') {
      // A dash between two characters adds the inclusive range from the earlier one to the next,
      // so "0-5" sets '0' through '5'. A dash that comes first, last or after an escape falls to
      // the plain branch, so in "[+|-]" it is a literal member.
      for (int b = previous; b <= static_cast<unsigned char>(pattern[i + 1]); ++b) {
        bytes.set(static_cast<std::size_t>(b));
      }
      // Skips the range's upper end, which the loop would otherwise set again alone and treat as
      // the start of a new range.
      ++i;
      previous = -1;
    } else {
      previous = static_cast<unsigned char>(pattern[i]);
      bytes.set(static_cast<std::size_t>(previous));
    }
  }
  // The caller receives the bracket's position through `end`. When the bracket is missing, that
  // position is the pattern's size.
  end = i;
  // Example: "[^\d\s\-\\]" collects digits, whitespace, '-' and backslash, then returns every
  // other byte, letters and punctuation included.
  return negated ? ~bytes : bytes;
}

// Every byte some part of the pattern can match; a subject with any other byte cannot match.
std::bitset<256> AllowedBytes(std::string_view pattern) {
  // Unlike RequiredBytes, this ignores group nesting and quantifiers: every piece that might match
  // adds its bytes, which can only widen the set.
  std::bitset<256> bytes;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    const char c = pattern[i];
    if (c == '\\' && i + 1 < pattern.size()) {
      bytes |= EscapeClass(pattern[++i]);
    } else if (c == '[') {
      // Passing `i` as `end` moves the scan to the class's closing bracket.
      bytes |= ClassBytes(pattern, i, i);
    } else if (c == '{') {
      // A repeat count such as {4} names no subject bytes and is skipped whole; an unclosed one
      // ends the scan.
      i = pattern.find('}', i);
      if (i == std::string_view::npos) break;
    } else if (c == '.') {
      // An unescaped dot admits every byte, so this test then excludes nothing.
      bytes.set();
    } else if (c != '^' && c != '$' && c != '(' && c != ')' && c != '|' && c != '?' && c != '*' &&
               c != '+') {
      // For "Excel Time", ^0\.(\d*)$, the set is '0', '.' and the digits, so a value holding a
      // letter or a space skips that row.
      bytes.set(static_cast<unsigned char>(c));
    }
  }
  return bytes;
}

// Parallel vectors with one entry per table row at the same index, filled once in table order by
// Compiled.
struct CompiledRows {
  std::vector<TPcrePattern> patterns;
  std::vector<std::size_t> min_lengths;
  std::vector<std::bitset<256>> first_bytes;
  std::vector<std::bitset<256>> required_bytes;
  std::vector<std::bitset<256>> allowed_bytes;
};

const CompiledRows& Compiled() {
  // Built inside a function-local static, so the work happens once, on the first call, and
  // concurrent first callers wait for it.
  static const CompiledRows rows = [] {
    CompiledRows r;
    r.patterns.reserve(kRows.size());
    for (const DateFormatRow& row : kRows) {
      r.patterns.emplace_back(row.pattern);
      // MinLength is reported by the compiled pattern; a subject shorter than it cannot match.
      r.min_lengths.push_back(r.patterns.back().MinLength());
      // The library works out the possible first bytes only for patterns that are not anchored;
      // without the leading "^" the set is the same.
      const std::string_view body =
          row.pattern.starts_with('^') ? row.pattern.substr(1) : row.pattern;
      r.first_bytes.push_back(TPcrePattern(body).FirstBytes());
      r.required_bytes.push_back(RequiredBytes(row.pattern));
      // Only a pattern anchored at both ends must account for every byte of the subject.
      std::bitset<256> allowed;
      // Starts as all bytes, so a pattern that is not anchored at both ends is never ruled out by
      // this test. "^ISODATE" has no '$' and may be followed by anything.
      allowed.set();
      if (row.pattern.starts_with('^') && row.pattern.ends_with('$')) {
        allowed = AllowedBytes(row.pattern);
      }
      r.allowed_bytes.push_back(allowed);
    }
    return r;
  }();
  return rows;
}

}  // namespace

// The span views the constexpr table itself, so its rows and strings stay valid for the whole
// program.
std::span<const DateFormatRow> DateFormatRows() {
  return kRows;
}

const TPcrePattern& DateFormatPattern(std::size_t index) {
  // No bounds check is made: `index` must be below the table's 88 rows.
  return Compiled().patterns[index];
}

std::bitset<256> BytesOf(std::string_view subject) {
  std::bitset<256> bytes;
  // Each byte is cast to unsigned char first, so bytes from 0x80 up land in positions 128 to 255,
  // as they do in the pattern sets.
  for (const char c : subject)
    bytes.set(static_cast<unsigned char>(c));
  return bytes;
}

bool DateFormatMayMatch(std::size_t index, std::string_view subject,
                        const std::bitset<256>& present) {
  // `present` must be BytesOf(subject). The tests run cheapest first, and each one can only
  // reject.
  const CompiledRows& rows = Compiled();
  if (subject.size() < rows.min_lengths[index]) return false;
  // Rejects when a required literal is absent: "2020-01-02" has no '/' and so skips "mm/dd/yyyy"
  // without calling the library.
  if ((rows.required_bytes[index] & ~present).any()) return false;
  // Rejects when the subject holds a byte the anchored pattern cannot produce, such as a space
  // tested against "yyyymmdd".
  if ((present & ~rows.allowed_bytes[index]).any()) return false;
  // An empty subject that passed the length test has no first byte to check.
  if (subject.empty()) return true;
  // Otherwise the first byte must be one the pattern can start with.
  return rows.first_bytes[index][static_cast<unsigned char>(subject.front())];
}

}  // namespace vellutab
