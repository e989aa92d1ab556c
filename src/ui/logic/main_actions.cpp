/*
 * Holds one table of the main window's actions with their object names, captions and hints, and
 * answers lookups and enabled states from it. MainActionTexts hands out the whole table in its
 * order, TextOf finds one entry, and EnabledInState maps the logon state to each action's enabled
 * state.
 */
#include "ui/logic/main_actions.h"

#include <algorithm>

namespace vellutab {
namespace {

// Logon and Exit have empty hints, so CreateActions gives them no tooltip; the table's order is
// the order in which the actions are created.
constexpr MainActionText kActions[] = {
    {MainAction::Logon, "actLogon", "Logon", ""},
    {MainAction::Logoff, "actLogoff", "Logoff", "Logoff"},
    {MainAction::Query, "actQuery", "Sql Query", "Sql Query"},
    {MainAction::OpenSql, "actOpenSql", "Open Sql File", "Open Sql File"},
    {MainAction::Exit, "actExit", "Exit", ""},
    {MainAction::OneToOne, "act1To1", "Import From 1 File To 1 Table",
     "Import From 1 File To 1 Table"},
    {MainAction::NToOne, "actNTo1", "Import From N Files To 1 Table",
     "Import From N Files To 1 Table"},
    {MainAction::Open1To1Session, "actOpen1To1Session", "Open 1 To 1 Session",
     "Open 1 To 1 Session"},
    {MainAction::OpenNTo1Session, "actOpenNTo1Session", "Open N To 1 Session",
     "Open N To 1 Session"},
    {MainAction::CreateBatchFile, "actCreateBatchFile", "Create Batch File", "Create Batch File"},
    {MainAction::ViewTableData, "actViewTableData", "View Table Data", "View Table Data"},
};

}  // namespace

std::span<const MainActionText> MainActionTexts() {
  return kActions;
}

// Every MainAction enumerator has exactly one entry in kActions, so the linear search finds it.
const MainActionText& TextOf(MainAction action) {
  return *std::find_if(std::begin(kActions), std::end(kActions),
                       [action](const MainActionText& text) { return text.Action == action; });
}

// Logon is the only action enabled just while logged off, and Exit is enabled in both states.
bool EnabledInState(MainAction action, bool logged_on) {
  switch (action) {
    case MainAction::Logon:
      return !logged_on;
    case MainAction::Exit:
      return true;
    // ViewTableData always reports false here; SetLoggedOn skips it, so its state is left to the
    // database tree.
    case MainAction::ViewTableData:
      return false;
    default:
      return logged_on;
  }
}

}  // namespace vellutab
