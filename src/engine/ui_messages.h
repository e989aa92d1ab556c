#pragma once

namespace vellutab {

// Lets the user interface handle its pending messages (repaints, a Stop button) between records
// and download chunks. The command line installs nothing, and then a call costs one test.
using ProcessMessagesHook = void (*)();

void SetProcessMessagesHook(ProcessMessagesHook hook);

namespace detail {
extern ProcessMessagesHook process_messages_hook;
}

inline void ProcessPendingMessages() {
  if (detail::process_messages_hook != nullptr) detail::process_messages_hook();
}

}  // namespace vellutab
