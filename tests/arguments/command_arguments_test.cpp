#include "arguments/command_arguments.h"

#include <gtest/gtest.h>

namespace vellutab {
namespace {

TEST(CommandArguments, ValueOfAName) {
  struct Case {
    std::vector<std::string> arguments;
    const char* name;
    const char* value;
  };
  const Case cases[] = {
      {{"session=a.xlf"}, "session", "a.xlf"},
      {{"SESSION=a.xlf"}, "Session", "a.xlf"},                      // names ignore case
      {{"session=a.xlf", "session=b.xlf"}, "session", "a.xlf"},     // the first one counts
      {{"session=", "session=b.xlf"}, "session", ""},               // even when it is empty
      {{"sql=x=1.sql"}, "sql", "x=1.sql"},                          // "=" inside the value
      {{"logfile= \t/tmp/a b.log \t"}, "logfile", "/tmp/a b.log"},  // values are trimmed
      {{"session"}, "session", ""},                                 // a bare word has no value
      {{" session=a.xlf"}, "session", ""},                          // names are not trimmed
      {{"=a.xlf"}, "", "a.xlf"},                                    // an empty name
      {{"database=/d.mdb"}, "access_database", ""},                 // no partial matches
      {{"task", "-v", "database=/d.mdb"}, "database", "/d.mdb"},    // others are skipped
      {{}, "session", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.empty() ? std::string() : c.arguments.front());
    EXPECT_EQ(CommandArguments(c.arguments).Value(c.name), c.value);
  }
}

TEST(CommandArguments, KeepsEveryArgumentInOrderSplitAtTheFirstEquals) {
  const CommandArguments arguments{"Session = a.xlf ", "task", "sql=x=1", "-v"};
  ASSERT_EQ(arguments.Items().size(), 4U);
  const auto& items = arguments.Items();
  EXPECT_EQ(items[0].text, "Session = a.xlf ");
  EXPECT_EQ(items[0].name, "Session ");
  EXPECT_EQ(items[0].value, "a.xlf");
  EXPECT_EQ(items[1].text, "task");
  EXPECT_FALSE(items[1].name.has_value());
  EXPECT_EQ(items[2].name, "sql");
  EXPECT_EQ(items[2].value, "x=1");
  EXPECT_FALSE(items[3].name.has_value());
  EXPECT_FALSE(arguments.Empty());
  EXPECT_TRUE(CommandArguments().Empty());
}

}  // namespace
}  // namespace vellutab
