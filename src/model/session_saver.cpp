/*
 * Drives saving a session from the user's side. TSessionSaver asks the Yes/No question and shows
 * the save dialog, TSessionManager adds the optional batch-file dialog after a save, and the
 * save-and-load agent ties both to a wizard's pages. On save or close, the pages are first stored
 * into the session and all validated before anything is written. Loading runs the other way: from
 * file into the session, then out to each page. Every window goes through the TSessionDialogs
 * given to the constructor.
 */
#include "model/session_saver.h"

#include <algorithm>

#include "model/session.h"
#include "platform/files.h"

namespace vellutab {
namespace {

// Each CR LF pair becomes two spaces, so the dialog caption stays on one line; a lone CR or LF is
// left as it is.
std::string WithoutLineBreaks(std::string text) {
  for (std::size_t pos = 0; (pos = text.find("\r\n", pos)) != std::string::npos;) {
    text.replace(pos, 2, "  ");
  }
  return text;
}

}  // namespace

bool TSessionSaver::AskSave() {
  if (session_.IsBlank()) return false;
  // Starts true so that an exception from IsModified still leads to the question.
  bool modified = true;
  try {
    modified = IsModified(session_);
  } catch (const std::exception&) {
    // The saved file could not be read back (its workbook was moved, say): the user's changes
    // must not be dropped without asking.
  }
  return modified && dialogs_.Confirm("Save changed session now?\r\n" + session_.Description());
}

bool TSessionSaver::ShowSaveDialog() {
  const auto choice =
      dialogs_.AskSaveFile("Save Session (" + WithoutLineBreaks(session_.Description()) + ")",
                           session_.FileName, session_.FileFilter, session_.DefaultExt);
  if (!choice) return false;
  session_.SaveToFile(choice->file_name);
  MakeBatchFile = choice->make_batch_file;
  return true;
}

bool TSessionManager::AskAndSave(TTaskSession& session) {
  // Nothing to save counts as success: a blank or unchanged session, or a No answer. Only a
  // cancelled save dialog gives false.
  if (!TSessionSaver(session, dialogs_).AskSave()) return true;
  return Save(session);
}

bool TSessionManager::Save(TTaskSession& session) {
  TSessionSaver saver(session, dialogs_);
  if (!saver.ShowSaveDialog()) return false;
  // The batch-file dialog is offered only when the session file really exists after the save.
  if (saver.MakeBatchFile && files::FileExists(session.FileName)) {
    dialogs_.ShowBatchFileDialog(session.FileName);
  }
  return true;
}

void TConvertSessionSaveLoadAgent::Load(const std::string& file_name) {
  session_.LoadFromFile(file_name);
  for (TOptionsPage* page : pages_)
    page->ShowOptions();
}

bool TConvertSessionSaveLoadAgent::AllPagesValid() {
  // Every page is asked, so that each shows its own problem.
  bool valid = true;
  for (TOptionsPage* page : pages_)
    valid = page->Validate() && valid;
  return valid;
}

bool TConvertSessionSaveLoadAgent::Save() {
  for (TOptionsPage* page : pages_)
    page->StoreOptions();
  if (!AllPagesValid()) return false;
  return TSessionManager(dialogs_).Save(session_);
}

bool TConvertSessionSaveLoadAgent::Close() {
  for (TOptionsPage* page : pages_)
    page->StoreOptions();
  if (!TSessionSaver(session_, dialogs_).AskSave()) return true;
  if (!AllPagesValid()) return false;
  return TSessionManager(dialogs_).Save(session_);
}

}  // namespace vellutab
