// Where the save dialog puts a session: completed names, the documents folder for bare names,
// the empty file made at once, and the messages when that cannot be.

#include "ui/logic/session_file_name.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace vellutab {
namespace {

TEST(SessionFileName, TypedNamesAreCompletedAndCreated) {
  testing::TempDir dir;
  const testing::ScopedEnv documents("XDG_DOCUMENTS_DIR", dir.File("docs"));
  testing::WriteFile(dir.File("kept.xlf"), "[Load]\r\n");
  struct Case {
    std::string typed;
    bool ok;
    std::string file;
    std::string message;
  };
  for (const Case& c : {
           Case{"  ", false, "", "Please choose/enter Sessoin file."},
           Case{"my session", true, dir.File("docs/Vellutab/my_session.xlf"), ""},
           Case{"orders.xlf", true, dir.File("docs/Vellutab/orders.xlf"), ""},
           Case{dir.File("a b"), true, dir.File("a b.xlf"), ""},
           Case{dir.File("kept.xlf"), true, dir.File("kept.xlf"), ""},
           Case{dir.File("no/such/x.xlf"), false, dir.File("no/such/x.xlf"),
                "Can not create Session file \"" + dir.File("no/such/x.xlf") +
                    "\": No such file or directory, please select another file."},
       }) {
    SCOPED_TRACE(c.typed);
    const TSessionFileCheck check = CheckSessionFileName(c.typed, "xlf");
    EXPECT_EQ(check.Ok, c.ok);
    EXPECT_EQ(check.FileName, c.file);
    EXPECT_EQ(check.Message, c.message);
    EXPECT_EQ(std::filesystem::exists(c.file), c.ok);
  }
  EXPECT_EQ(testing::ReadFile(dir.File("docs/Vellutab/my_session.xlf")), "\r\n");
  EXPECT_EQ(testing::ReadFile(dir.File("kept.xlf")), "[Load]\r\n");  // an existing file stays
  EXPECT_EQ(SessionSaveCaption("From : a.xlsx\r\nTo : DB: t.mdb"),
            "Save Session (From : a.xlsx  To : DB: t.mdb)");
}

}  // namespace
}  // namespace vellutab
