#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/locale_settings.h"
#include "valueparse/date_format_parser.h"

namespace vellutab {

using DateFormatParserMaker =
    std::function<std::unique_ptr<TDateFormatParser>(const LocaleSettings& locale)>;

// Makes the date parser registered under a qualified class name such as
// "UAccessDateFormatParser.TAccessDateFormatParser" (the Access parser is registered from the
// start). An unknown name is logged at error level and raises Error "Can not find class type: "
// followed by the name.
std::unique_ptr<TDateFormatParser> CreateDateFormatParser(std::string_view class_name,
                                                          const LocaleSettings& locale);

// Adds or replaces the parser made for `class_name`.
void RegisterDateFormatParser(std::string class_name, DateFormatParserMaker maker);

// The parser of a database type: the class named by DbClassName(type, "DateFormatParser") when
// the type is not empty, else a base TDateFormatParser.
std::unique_ptr<TDateFormatParser> DateFormatParserFor(std::string_view db_type,
                                                       const LocaleSettings& locale);

}  // namespace vellutab
