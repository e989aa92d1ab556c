#pragma once

// "Save Session": where a wizard's session is saved, optionally followed by a batch file for it.

class QWidget;

namespace vellutab {
class TConvertSession;
}

namespace vellutab::ui {

// Asks for the file (the session's own name first), saves the session there (the previous content
// kept as ".bak") and, with "Save && Make Batch File", opens the batch-file dialog for it. True
// when the session's file exists afterwards.
bool SaveSessionInteractively(QWidget* parent, TConvertSession& session);

}  // namespace vellutab::ui
