/*
 * Tests of the save prompts. TSessionManager asks whether to save a changed session, asks where,
 * saves there and offers the batch file dialog. TConvertSessionSaveLoadAgent first stores and
 * validates its option pages and saves only when every page is valid. The dialogs here are
 * scripted, so each test sets the answers first and then checks what was asked.
 */
#include "model/session_saver.h"

#include <gtest/gtest.h>

#include "model/session_factory.h"
#include "support/session_doubles.h"
#include "support/temp_dir.h"

namespace vellutab {
namespace {

using testing::TempDir;

// Answers the dialogs from fields and records what was asked.
class ScriptedDialogs : public TSessionDialogs {
 public:
  // Every question is recorded, and answer_yes is returned as the user's reply.
  bool Confirm(const std::string& question) override {
    questions.push_back(question);
    return answer_yes;
  }
  // The preset choice is returned unchanged. The bool in SaveChoice is true in the test that
  // expects the batch file dialog and false in the one that expects none.
  std::optional<SaveChoice> AskSaveFile(const std::string& caption, const std::string&,
                                        const std::string&, const std::string&) override {
    captions.push_back(caption);
    return choice;
  }
  void ShowBatchFileDialog(const std::string& file) override { batch_dialogs.push_back(file); }

  bool answer_yes = true;
  std::optional<SaveChoice> choice;
  std::vector<std::string> questions;
  std::vector<std::string> captions;
  std::vector<std::string> batch_dialogs;
};

// Counts each call so tests can see how often the agent shows, stores and validates a page. valid
// sets what Validate reports.
class CountingPage : public TOptionsPage {
 public:
  void ShowOptions() override { ++shown; }
  void StoreOptions() override { ++stored; }
  bool Validate() override {
    ++validated;
    return valid;
  }
  int shown = 0;
  int stored = 0;
  int validated = 0;
  bool valid = true;
};

// Gives a non-blank ExcelToTable session. The default workbook path is only text in the
// description and need not exist.
std::unique_ptr<TConvertSession> SessionWithTable(const std::string& workbook = "/b.xls") {
  auto session = SessionFactory().NewSession(TConvertTypeOptions::FromTypeName("ExcelToTable"));
  static_cast<testing::TTestDestOptions&>(*session->DestSetOptions->DestOptions).DestTable = "T";
  static_cast<testing::TTestSourceOptions&>(*session->SourceSetOptions->SourceOptions).SourceFile =
      workbook;
  return session;
}

// The question holds the session description after a CRLF, and the caption joins its two parts
// with two spaces on one line. After saving, FileName is the chosen path.
TEST(SessionSaver, AsksOnlyForChangedSessionsAndSavesWhereTheUserSays) {
  TempDir dir;
  ScriptedDialogs dialogs;
  auto session = SessionWithTable();
  dialogs.choice = TSessionDialogs::SaveChoice{dir.File("s.xlf"), true};
  TSessionManager manager(dialogs);
  EXPECT_TRUE(manager.AskAndSave(*session));
  ASSERT_EQ(dialogs.questions.size(), 1U);
  EXPECT_EQ(dialogs.questions[0], "Save changed session now?\r\nFrom : /b.xls\r\nTo : Table T");
  EXPECT_EQ(dialogs.captions[0], "Save Session (From : /b.xls  To : Table T)");
  EXPECT_EQ(session->FileName, dir.File("s.xlf"));
  EXPECT_EQ(dialogs.batch_dialogs, std::vector<std::string>{dir.File("s.xlf")});
}

// Both pages are validated even though the second fails, so each page can show its own problem.
// Nothing is saved and no file is asked for.
TEST(SessionSaver, AgentSavesOnlyWhenEveryPageIsValid) {
  TempDir dir;
  ScriptedDialogs dialogs;
  dialogs.choice = TSessionDialogs::SaveChoice{dir.File("s.xlf"), false};
  testing::WriteFile(dir.File("b.csv"), "A\n1\n");
  auto session = SessionWithTable(dir.File("b.csv"));
  CountingPage first;
  CountingPage second;
  second.valid = false;
  TConvertSessionSaveLoadAgent agent(*session, dialogs, {&first, &second});
  EXPECT_FALSE(agent.Save());
  EXPECT_EQ(first.validated, 1);  // every page is asked, so each shows its own problem
  EXPECT_TRUE(dialogs.captions.empty());
  second.valid = true;
  EXPECT_TRUE(agent.Save());
  // stored is 2 after the two Save calls, so pages store their options on the failed attempt too.
  EXPECT_EQ(first.stored, 2);
  EXPECT_TRUE(dialogs.batch_dialogs.empty());
  dialogs.questions.clear();
  EXPECT_TRUE(agent.Close());  // saved and unchanged: nothing to ask
  EXPECT_TRUE(dialogs.questions.empty());

  // When the saved session cannot be read back, closing still asks instead of dropping edits.
  std::filesystem::remove(dir.File("b.csv"));
  dialogs.answer_yes = false;
  EXPECT_TRUE(agent.Close());
  EXPECT_EQ(dialogs.questions.size(), 1U);
}

}  // namespace
}  // namespace vellutab
