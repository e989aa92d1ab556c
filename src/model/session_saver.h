#pragma once

#include <optional>
#include <string>
#include <vector>

namespace vellutab {

class TTaskSession;

// The windows that saving a session shows; the interactive program implements them, tests answer
// them directly.
class TSessionDialogs {
 public:
  struct SaveChoice {
    std::string file_name;
    bool make_batch_file = false;
  };

  virtual ~TSessionDialogs() = default;
  // A Yes/No question; true for Yes.
  virtual bool Confirm(const std::string& question) = 0;
  // The session save dialog; nothing when the user cancels.
  virtual std::optional<SaveChoice> AskSaveFile(const std::string& caption,
                                                const std::string& file_name,
                                                const std::string& file_filter,
                                                const std::string& default_ext) = 0;
  // The batch-file dialog for a saved session file.
  virtual void ShowBatchFileDialog(const std::string& session_file) = 0;
};

// Asks whether a changed session should be saved and saves it where the user says.
class TSessionSaver {
 public:
  TSessionSaver(TTaskSession& session, TSessionDialogs& dialogs)
      : session_(session), dialogs_(dialogs) {}

  // True when the session is not blank, is modified, and the user answers Yes to
  // "Save changed session now?\r\n" + its description. A saved file that cannot be read back
  // counts as modified.
  bool AskSave();
  // Shows the save dialog and saves to the chosen file; false when the user cancels.
  bool ShowSaveDialog();

  bool MakeBatchFile = false;  // the user asked for a batch file as well

 private:
  TTaskSession& session_;
  TSessionDialogs& dialogs_;
};

// Saves sessions for the whole program and opens the batch-file dialog after a save when asked.
class TSessionManager {
 public:
  explicit TSessionManager(TSessionDialogs& dialogs) : dialogs_(dialogs) {}

  // Asks whether to save a changed session and saves it; false when the user cancelled the save
  // dialog.
  bool AskAndSave(TTaskSession& session);
  // Shows the save dialog for the session and saves it.
  bool Save(TTaskSession& session);

 private:
  TSessionDialogs& dialogs_;
};

// One page of a wizard as the save-and-load agent sees it.
class TOptionsPage {
 public:
  virtual ~TOptionsPage() = default;
  // Shows the options in the page.
  virtual void ShowOptions() = 0;
  // Stores the page into the options.
  virtual void StoreOptions() = 0;
  // True when the page holds valid input; shows the problem otherwise.
  virtual bool Validate() = 0;
};

// Joins a session to the pages of a wizard for loading, saving and closing.
class TConvertSessionSaveLoadAgent {
 public:
  TConvertSessionSaveLoadAgent(TTaskSession& session, TSessionDialogs& dialogs,
                               std::vector<TOptionsPage*> pages)
      : session_(session), dialogs_(dialogs), pages_(std::move(pages)) {}

  void Load(const std::string& file_name);
  // Stores every page, validates them all and saves only when every page is valid.
  bool Save();
  // Closing the wizard: stores the pages, asks whether to save, and saves when the user says Yes.
  // False when the user cancelled the save.
  bool Close();

 private:
  bool AllPagesValid();

  TTaskSession& session_;
  TSessionDialogs& dialogs_;
  std::vector<TOptionsPage*> pages_;
};

}  // namespace vellutab
