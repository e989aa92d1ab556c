/*
 * Maps qualified class names to functions that build date-format parsers, all kept in one
 * process-wide registry guarded by a mutex. CreateDateFormatParser looks a name up and builds the
 * parser, throwing Error for an unknown name. RegisterDateFormatParser adds or overwrites entries
 * at any time. DateFormatParserFor turns a database type into such a name. The registry is created
 * on first use and gets the Access parser's entry before any caller sees it.
 */
#include "valueparse/date_format_parser_factory.h"

#include <map>
#include <mutex>

#include "log/log.h"
#include "platform/error.h"
#include "valueparse/access_date_format_parser.h"
#include "valueparse/value_utils.h"

namespace vellutab {

namespace {

struct Registry {
  std::mutex lock;
  std::map<std::string, DateFormatParserMaker, std::less<>> makers;
};

Registry& TheRegistry() {
  static Registry registry;
  // The seeding sits in a second static, so it runs exactly once, after the registry exists, even
  // when first calls race.
  static const bool seeded = [] {
    registry.makers.emplace("UAccessDateFormatParser.TAccessDateFormatParser",
                            [](const LocaleSettings& locale) {
                              return std::make_unique<TAccessDateFormatParser>(locale);
                            });
    return true;
  }();
  (void)seeded;
  return registry;
}

}  // namespace

std::unique_ptr<TDateFormatParser> CreateDateFormatParser(std::string_view class_name,
                                                          const LocaleSettings& locale) {
  DateFormatParserMaker maker;
  {
    Registry& registry = TheRegistry();
    const std::lock_guard guard(registry.lock);
    const auto it = registry.makers.find(class_name);
    // The maker is copied out so it runs after the lock is released; a maker that itself registers
    // or creates parsers therefore cannot deadlock on the non-recursive mutex.
    if (it != registry.makers.end()) maker = it->second;
  }
  if (!maker) {
    const std::string message = "Can not find class type: " + std::string(class_name);
    GetLogger().Error(message);
    throw Error(message);
  }
  return maker(locale);
}

void RegisterDateFormatParser(std::string class_name, DateFormatParserMaker maker) {
  Registry& registry = TheRegistry();
  const std::lock_guard guard(registry.lock);
  registry.makers.insert_or_assign(std::move(class_name), std::move(maker));
}

std::unique_ptr<TDateFormatParser> DateFormatParserFor(std::string_view db_type,
                                                       const LocaleSettings& locale) {
  if (db_type.empty()) return std::make_unique<TDateFormatParser>(locale);
  return CreateDateFormatParser(DbClassName(db_type, "DateFormatParser"), locale);
}

}  // namespace vellutab
