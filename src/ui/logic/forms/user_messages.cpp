/*
 * Routes messages, yes/no questions and busy changes through handlers held in one function-local
 * static, so code without a window reaches whatever the program installed. TBusyCursor reports
 * true when it is built and false when it is destroyed.
 */
#include "ui/logic/forms/user_messages.h"

#include <cstdio>
#include <utility>

namespace vellutab {
namespace {

struct Handlers {
  std::function<void(const std::string&)> message;
  std::function<bool(const std::string&)> question;
  std::function<void(bool)> busy;
};

// A function-local static is built on first use, so the setters and the callers share one set of
// handlers whichever runs first.
Handlers& Installed() {
  static Handlers handlers;
  return handlers;
}

}  // namespace

void ShowMessage(const std::string& text) {
  if (Installed().message) {
    Installed().message(text);
  } else {
    std::fprintf(stderr, "%s\n", text.c_str());
  }
}

bool AskYesNo(const std::string& text) {
  return Installed().question && Installed().question(text);
}

void SetMessageHandler(std::function<void(const std::string&)> handler) {
  Installed().message = std::move(handler);
}

void SetQuestionHandler(std::function<bool(const std::string&)> handler) {
  Installed().question = std::move(handler);
}

void SetBusyHandler(std::function<void(bool busy)> handler) {
  Installed().busy = std::move(handler);
}

TBusyCursor::TBusyCursor() {
  // The handler is checked again in the destructor, so a handler set or cleared while the object
  // lives gets only one of the two calls.
  if (Installed().busy) Installed().busy(true);
}

TBusyCursor::~TBusyCursor() {
  if (Installed().busy) Installed().busy(false);
}

}  // namespace vellutab
