#pragma once

// The file name a session is saved under, as the save dialog checks and completes it.

#include <string>

namespace vellutab {

struct TSessionFileCheck {
  bool Ok = false;
  std::string FileName;  // the completed name (also when the check failed after completing it)
  std::string Message;   // why it failed
};

// Completes and checks the typed name: blank → "Please choose/enter Sessoin file."; a bare name
// gets its blanks replaced by "_" and goes into the "Vellutab" folder of the user's documents
// (made when missing); a name without extension gets `default_ext`. A file that does not exist is
// created with one empty line; when that fails the message names it and the system's reason.
TSessionFileCheck CheckSessionFileName(const std::string& typed, const std::string& default_ext);

// The label over the file edit: "Save Session (" + description with each line break written as
// two blanks + ")".
std::string SessionSaveCaption(const std::string& description);

}  // namespace vellutab
