// The main window's rules that need no window: which actions each state enables, where the tab
// strip goes after a close, renames, the SQL window's select statement, the texts of the
// information and about boxes, and the shell's failure messages.

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ui/logic/about_texts.h"
#include "ui/logic/db_facade.h"
#include "ui/logic/main_actions.h"
#include "ui/logic/mdi_tabs.h"
#include "ui/logic/sql_texts.h"

namespace vellutab {
namespace {

// The loop covers every entry of MainActionTexts, so any action added there is checked against
// these rules too.
TEST(MainActions, LoggingOnEnablesExactlyTheDatabaseActions) {
  const std::vector<MainAction> logged_on = {
      MainAction::Logoff,          MainAction::Query,          MainAction::OpenSql,
      MainAction::OneToOne,        MainAction::NToOne,         MainAction::Open1To1Session,
      MainAction::OpenNTo1Session, MainAction::CreateBatchFile};
  for (const MainActionText& text : MainActionTexts()) {
    SCOPED_TRACE(std::string(text.ObjectName));
    const bool in_set =
        std::find(logged_on.begin(), logged_on.end(), text.Action) != logged_on.end();
    // Exit is enabled in both states and Logon only while logged off. Every other action is
    // enabled only while logged on, and only if it is in the set above.
    if (text.Action == MainAction::Exit) {
      EXPECT_TRUE(EnabledInState(text.Action, true));
      EXPECT_TRUE(EnabledInState(text.Action, false));
    } else if (text.Action == MainAction::Logon) {
      EXPECT_FALSE(EnabledInState(text.Action, true));
      EXPECT_TRUE(EnabledInState(text.Action, false));
    } else {
      EXPECT_EQ(EnabledInState(text.Action, true), in_set);
      EXPECT_FALSE(EnabledInState(text.Action, false));
    }
    // Every action but Logon and Exit has its caption as hint.
    const bool hintless = text.Action == MainAction::Logon || text.Action == MainAction::Exit;
    EXPECT_EQ(text.Hint, hintless ? "" : text.Caption);
  }
}

// The rule for the next tab: after closing a tab that has one before it, that one is activated.
// Closing the first tab activates the last one that remains, so closing 0 with 2 remaining gives
// 1. Nothing is activated when no tab remains.
TEST(MdiTabs, ClosingATabActivatesTheOneBeforeOrTheLast) {
  struct Case {
    int closed;
    int remaining;
    std::optional<int> next;
  };
  for (const Case& c : {Case{0, 2, 1}, Case{0, 1, 0}, Case{1, 2, 0}, Case{2, 2, 1},
                        Case{0, 0, std::nullopt}, Case{3, 0, std::nullopt}}) {
    // The message prints the number of tabs before the close, which is the remaining count plus
    // one.
    EXPECT_EQ(TabToActivateAfterClose(c.closed, c.remaining), c.next)
        << c.closed << " of " << c.remaining + 1;
  }
  // A blank or empty rename is refused, while a rename with text keeps its blanks. Tab captions
  // start with one blank, and a SQL file tab shows only the file name.
  EXPECT_EQ(RenamedTabCaption("   "), std::nullopt);
  EXPECT_EQ(RenamedTabCaption(""), std::nullopt);
  EXPECT_EQ(RenamedTabCaption(" Mine "), " Mine ");
  EXPECT_EQ(QueryTabCaption(), " Query");
  EXPECT_EQ(SqlFileTabCaption("/home/u/sql/report.sql"), " report.sql");
  EXPECT_EQ(TableDataTabCaption("select * from [T]"), " select * from [T]");
}

// For Access, brackets are dropped only around names made of ASCII letters, digits and "_", and
// only when the statement is in lower case. Statements for other database types are left as they
// are.
TEST(SqlTexts, BracketsStayWhereTheNameNeedsThem) {
  struct Case {
    std::string db_type;
    std::string statement;
    std::string editor;
  };
  for (const Case& c : {
           Case{"Access", "select * from [Orders]", "select * from Orders"},
           Case{"Access", "select * from [Order_2]", "select * from Order_2"},
           Case{"Access", "select * from [Order Details]", "select * from [Order Details]"},
           Case{"Access", "select * from [Größe]", "select * from [Größe]"},
           Case{"Access", "SELECT * FROM [Orders]", "SELECT * FROM [Orders]"},
           Case{"MsSql", "select * from [Orders]", "select * from [Orders]"},
       }) {
    EXPECT_EQ(EditorSelectSql(c.db_type, c.statement), c.editor) << c.statement;
  }
  EXPECT_TRUE(IsQueryText("  SELECT 1"));
  EXPECT_TRUE(IsQueryText("pragma table_info(x)"));
  EXPECT_FALSE(IsQueryText("insert into t values (1)"));
}

// A database with no information text is left out. Each section ends with a blank line, and the
// source comes before the target.
TEST(DatabaseInformation, ListsEachConnectedDatabaseUnderItsHeading) {
  EXPECT_EQ(DatabaseInformationText("", "DB Type: Access\r\nVersion: 4.0"),
            "[Target DB]\r\nDB Type: Access\r\nVersion: 4.0\r\n\r\n");
  EXPECT_EQ(DatabaseInformationText("S", "T"), "[Source DB]\r\nS\r\n\r\n[Target DB]\r\nT\r\n\r\n");
  EXPECT_EQ(DatabaseInformationText("", ""), "");
}

// A link given as an e-mail address gets "mailto:" in front of it, and a web address is used as it
// is.
TEST(AboutTexts, VersionProductAndLinks) {
  EXPECT_TRUE(AboutVersionText().starts_with("Version ")) << AboutVersionText();
  EXPECT_NE(AboutVersionText().find(" (Release "), std::string::npos);
  EXPECT_EQ(AboutProductText(), "Vellutab (x64)");
  EXPECT_NE(AboutNoticeText(2031).find("2031"), std::string::npos);
  EXPECT_EQ(LinkTarget("Homepage:", "https://example.org/"), "https://example.org/");
  EXPECT_EQ(LinkTarget("Support:", "help@example.org"), "mailto:help@example.org");
}

// Only codes 2 and 31 have their own messages, and every other code gets the same fallback text.
// An xdg-open exit code of 2 maps to 2. Exit code 3, or failing to start xdg-open, maps to 31.
// Exit code 4 maps to a code that has the fallback message.
TEST(ShellOpenMessages, FailuresMapToTheirMessages) {
  EXPECT_EQ(ShellOpenMessage(2), "The specified file was not found.");
  EXPECT_EQ(ShellOpenMessage(31),
            "There is no application associated with the given filename extension.");
  for (int unknown : {1, 4, 9, 33}) {
    EXPECT_EQ(ShellOpenMessage(unknown), "Unknownrror in ShellExecte.") << unknown;
  }
  EXPECT_EQ(ShellOpenCode("xdg-open could not open /x (exit code 2)"), 2);
  EXPECT_EQ(ShellOpenCode("xdg-open could not open /x (exit code 3)"), 31);
  EXPECT_EQ(ShellOpenCode("Cannot start xdg-open: No such file or directory"), 31);
  EXPECT_EQ(ShellOpenMessage(ShellOpenCode("xdg-open could not open /x (exit code 4)")),
            "Unknownrror in ShellExecte.");
}

}  // namespace
}  // namespace vellutab
