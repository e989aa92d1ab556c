#include "engine/ui_messages.h"

namespace vellutab {

namespace detail {
ProcessMessagesHook process_messages_hook = nullptr;  // NOLINT: the one process-wide hook
}

void SetProcessMessagesHook(ProcessMessagesHook hook) {
  detail::process_messages_hook = hook;
}

}  // namespace vellutab
