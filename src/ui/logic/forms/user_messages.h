#pragma once

// Message boxes and the busy cursor, asked for by code that has no window: the interactive program
// installs the real ones, tests collect the messages.

#include <functional>
#include <string>

namespace vellutab {

// Shows an information box with `text` (without a handler the text goes to standard error).
void ShowMessage(const std::string& text);
// Asks a Yes/No question; false without a handler.
bool AskYesNo(const std::string& text);

void SetMessageHandler(std::function<void(const std::string&)> handler);
void SetQuestionHandler(std::function<bool(const std::string&)> handler);
// Called with true when busy work starts and false when it ends.
void SetBusyHandler(std::function<void(bool busy)> handler);

// The busy cursor for as long as the object lives.
class TBusyCursor {
 public:
  TBusyCursor();
  ~TBusyCursor();
  TBusyCursor(const TBusyCursor&) = delete;
  TBusyCursor& operator=(const TBusyCursor&) = delete;
};

}  // namespace vellutab
